// Matrices, the keyframer reader and the camera path evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "camera.h"
#include "keyframer_bytes.h"
#include "subprocess.h"

// Reads the Matrix as 16 floats holding one axis per group of four, with the translation in
// elements 12 to 14. For example, identity moved by (3, -4, 5) sends (0, 0, 0) to (3, -4, 5).
static void transform(const Matrix& m, const float p[3], float out[3])
{
    for (int j = 0; j < 3; j++) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
}

// A tolerance of 0 asks for exact equality, which the tests use to show that a failing call wrote
// nothing.
static void expect_Matrix(const Matrix& a, const Matrix& b, float tol = 1e-5f)
{
    for (int i = 0; i < 16; i++) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

// fmemopen wraps the bytes in a read-only stream, so the reader runs on built data without a file;
// the const cast is needed only because fmemopen takes a plain pointer.
static KeyFramer* read_Bytes(const std::vector<uint8_t>& b)
{
    FILE* f = fmemopen((void*)b.data(), b.size(), "rb");
    if (!f) return nullptr;
    KeyFramer* kf = read_KeyFramer(f);
    fclose(f);
    return kf;
}

TEST(Matrix, InverseOfIdentityAndTranslation)
{
    Matrix id, inv;
    init_Matrix(&id);
    ASSERT_TRUE(invert_Matrix(&id, &inv));
    expect_Matrix(inv, id);

    Matrix t = id;
    move_Matrix(&t, 3, -4, 5);
    ASSERT_TRUE(invert_Matrix(&t, &inv));
    Matrix expect = id;
    // Inverting a pure translation negates it: (3, -4, 5) becomes (-3, 4, -5).
    expect[12] = -3, expect[13] = 4, expect[14] = -5;
    expect_Matrix(inv, expect);
}

TEST(Matrix, MulLeavesRotationThenTranslation)
{
    Matrix a, r;
    init_Matrix(&a);
    move_Matrix(&a, 1, 0, 0);
    init_Matrix(&r);
    rotate_Matrix(&r, (float)M_PI / 2, 2);
    mul_Matrix(&a, &r);   // a = R x T
    const float p[3] = {1, 0, 0};
    float q[3];
    transform(a, p, q);   // rotated to (0, 1, 0), then moved by (1, 0, 0)
    EXPECT_NEAR(q[0], 1, 1e-6);
    EXPECT_NEAR(q[1], 1, 1e-6);
    EXPECT_NEAR(q[2], 0, 1e-6);
}

TEST(Matrix, RotationRowsAndInverseOfAffine)
{
    struct Case {
        int axis;
        float expect[3];   // (1, 2, 3) turned by a quarter
    } cases[] = {{0, {1, -3, 2}}, {1, {3, 2, -1}}, {2, {-2, 1, 3}}};
    // For each axis, the turned point is checked, then a translation is added and the product of
    // inverse and matrix must come back as identity.
    for (const Case& c : cases) {
        Matrix m;
        init_Matrix(&m);
        rotate_Matrix(&m, (float)M_PI / 2, c.axis);
        const float p[3] = {1, 2, 3};
        float q[3];
        transform(m, p, q);
        for (int j = 0; j < 3; j++) EXPECT_NEAR(q[j], c.expect[j], 1e-5) << "axis " << c.axis;
        move_Matrix(&m, 7, 8, 9);
        Matrix inv, prod = m;
        ASSERT_TRUE(invert_Matrix(&m, &inv));
        mul_Matrix(&prod, &inv);   // inv x m
        Matrix id;
        init_Matrix(&id);
        expect_Matrix(prod, id);
    }
    Matrix m, kept;
    init_Matrix(&m);
    kept = m;
    // Axis 3 names no axis, and the exact comparison requires the matrix to stay as it was.
    rotate_Matrix(&m, 1, 3);
    expect_Matrix(m, kept, 0);
}

TEST(Matrix, SingularInverseKeepsTarget)
{
    // An all-zero matrix has no inverse; the 42 in dst marks it, so any write by the failing call
    // would show.
    Matrix zero = {}, dst;
    init_Matrix(&dst);
    dst[12] = 42;
    Matrix before = dst;
    EXPECT_EQ(invert_Matrix(&zero, &dst), 0);
    expect_Matrix(dst, before, 0);
}

TEST(Camera, LookAtAxesAndRefusals)
{
    Matrix w, c;
    // Eye and target differ only in z, by 10.
    float eye[3] = {1, 2, 3}, target[3] = {1, 2, 13};
    ASSERT_TRUE(create_Camera(&w, &c, eye, target));
    float q[3];
    transform(w, target, q);   // straight ahead, 10 away
    EXPECT_NEAR(q[0], 0, 1e-5);
    EXPECT_NEAR(q[1], 0, 1e-5);
    EXPECT_NEAR(q[2], 10, 1e-5);
    EXPECT_FLOAT_EQ(c[0], -1);   // side axis (-f.z, 0, f.x)
    EXPECT_FLOAT_EQ(c[5], -1);   // up axis points down the world y
    EXPECT_FLOAT_EQ(c[12], 1);
    EXPECT_FLOAT_EQ(c[14], 3);

    // Copies are taken so the two refused calls below can be shown to leave both matrices
    // unchanged.
    Matrix w2 = w, c2 = c;
    // Straight above the eye, the side axis (-f.z, 0, f.x) would be zero.
    float up[3] = {1, 9, 3};
    EXPECT_EQ(create_Camera(&w2, &c2, eye, up), 0) << "vertical view";
    EXPECT_EQ(create_Camera(&w2, &c2, eye, eye), 0) << "eye on the target";
    expect_Matrix(w2, w, 0);
    expect_Matrix(c2, c, 0);
}

// One track: eye keys, target keys.
static KeyBytes one_Track(int first, int last)
{
    // Header with the first and last frame and one track named "cam"; callers append the eye key
    // list, end() it, then the target list and end() it.
    KeyBytes k;
    k.header(first, last, 1);
    k.track("cam");
    return k;
}

TEST(KeyFramer, OneKeyTrackUsesStoredPosition)
{
    KeyBytes k = one_Track(10, 20);
    k.key(1, 2, 3, 0, 100);
    k.end();
    k.key(1, 2, 50, 0, 100);
    k.end();
    KeyFramer* kf = read_Bytes(k.b);
    ASSERT_TRUE(kf);
    EXPECT_EQ(kf->first, 10);
    EXPECT_EQ(kf->last, 20);
    EXPECT_STREQ(kf->tracks[0]->name, "cam");
    Matrix w, c;
    for (float t : {10.0f, 15.5f, 20.0f}) {
        // With one eye key, the position is the same at every time in range, fractional ones
        // included, and y is not negated.
        ASSERT_EQ(run_KeyFramer(kf, &w, &c, t), 1) << t;
        EXPECT_FLOAT_EQ(c[12], 1);
        EXPECT_FLOAT_EQ(c[13], 2) << "a stored key keeps its y";
        EXPECT_FLOAT_EQ(c[14], 3);
    }
    free_KeyFramer(kf);
}

TEST(KeyFramer, SegmentEndsNegateY)
{
    KeyBytes k = one_Track(0, 100);
    const float a[3] = {0, 1, 0}, ao[3] = {3, 5, 7}, ni[3] = {9, 9, 9}, n[3] = {10, 2, 20};
    // The expected values show the cubic's control points are a, ao, ni and n over times 0 to 10.
    // At t = 5 (s = 0.5) the weights are 1/8, 3/8, 3/8, 1/8, so x = 1.125 + 3.375 + 1.25 = 5.75
    // and y = -(0.125 + 1.875 + 3.375 + 0.25) = -5.625.
    k.bezier(a, 0, ao, ao, 50);
    k.bezier(n, 10, n, ni, 50);
    k.end();
    k.key(0, 0, 1000, 0, 100);
    k.end();
    KeyFramer* kf = read_Bytes(k.b);
    ASSERT_TRUE(kf);
    struct Case {
        float t, x, y, z;
    } cases[] = {
        {0, 0, -1, 0},     // s = 0: the first key, y negated
        {10, 10, -2, 20},  // s = 1: the second key, y negated
        {5, 0.125f * 0 + 0.375f * 3 + 0.375f * 9 + 0.125f * 10, -(0.125f * 1 + 0.375f * 5 + 0.375f * 9 + 0.125f * 2),
         0.375f * 7 + 0.375f * 9 + 0.125f * 20},
        {2.5f, 0.421875f * 0 + 0.421875f * 3 + 0.140625f * 9 + 0.015625f * 10,   // s = 0.25: weights
         -(0.421875f * 1 + 0.421875f * 5 + 0.140625f * 9 + 0.015625f * 2),      // 27/64, 27/64, 9/64, 1/64
         0.421875f * 0 + 0.421875f * 7 + 0.140625f * 9 + 0.015625f * 20},
        {50, 10, 2, 20},   // at the segment's end: the last key as stored
        {60, 10, 2, 20},   // past the segment's end: the last key as stored
    };
    Matrix w, c;
    for (const Case& e : cases) {
        ASSERT_EQ(run_KeyFramer(kf, &w, &c, e.t), 1);
        EXPECT_NEAR(c[12], e.x, 1e-4) << "t=" << e.t;
        EXPECT_NEAR(c[13], e.y, 1e-4) << "t=" << e.t;
        EXPECT_NEAR(c[14], e.z, 1e-4) << "t=" << e.t;
    }
    free_KeyFramer(kf);
}

TEST(KeyFramer, FramesOutsideTheRangeKeepTheMatrices)
{
    KeyBytes k = one_Track(5, 9);
    k.key(1, 2, 3, 0, 100);
    k.end();
    k.key(4, 5, 60, 0, 100);
    k.end();
    KeyFramer* kf = read_Bytes(k.b);
    ASSERT_TRUE(kf);
    Matrix w, c;
    init_Matrix(&w);
    init_Matrix(&c);
    // Identity copies for the exact comparison after the out-of-range calls.
    Matrix w0 = w, c0 = c;
    EXPECT_EQ(run_KeyFramer(kf, &w, &c, 4), 0);
    EXPECT_EQ(run_KeyFramer(kf, &w, &c, 9.01f), 0);
    expect_Matrix(w, w0, 0);
    expect_Matrix(c, c0, 0);
    // Both ends of the range, 5 and 9, count as inside it.
    EXPECT_EQ(run_KeyFramer(kf, &w, &c, 5), 1);
    EXPECT_EQ(run_KeyFramer(kf, &w, &c, 9), 1);
    free_KeyFramer(kf);
}

TEST(KeyFramer, KeysAtOneTimeTakeTheNextKey)
{
    KeyBytes k = one_Track(0, 100);
    // Both eye keys share the arguments 5 and 10; at t = 5 the second key's position comes back,
    // with y negated.
    k.key(0, 0, 0, 5, 10);
    k.key(4, 6, 8, 5, 10);
    k.end();
    k.key(0, 0, 100, 0, 100);
    k.end();
    KeyFramer* kf = read_Bytes(k.b);
    ASSERT_TRUE(kf);
    Matrix w, c;
    ASSERT_EQ(run_KeyFramer(kf, &w, &c, 5), 1);
    EXPECT_FLOAT_EQ(c[12], 4);
    EXPECT_FLOAT_EQ(c[13], -6);
    EXPECT_FLOAT_EQ(c[14], 8);
    free_KeyFramer(kf);
}

TEST(KeyFramer, DamagedFilesAreRefused)
{
    KeyBytes good = one_Track(0, 10);
    good.key(1, 2, 3, 0, 10);
    good.key(1, 2, 4, 5, 10);
    good.end();
    good.key(1, 2, 30, 0, 10);
    good.end();
    KeyFramer* kf = read_Bytes(good.b);
    ASSERT_TRUE(kf);
    free_KeyFramer(kf);
    // Every proper prefix, the empty one at n = 0 included, must be refused; the full bytes were
    // read successfully above.
    for (size_t n = 0; n < good.b.size(); n++) {
        std::vector<uint8_t> cut(good.b.begin(), good.b.begin() + n);
        EXPECT_EQ(read_Bytes(cut), nullptr) << "cut at " << n;
    }

    KeyBytes none;
    // A header that declares zero tracks is refused.
    none.header(0, 10, 0);
    EXPECT_EQ(read_Bytes(none.b), nullptr) << "no track";

    KeyBytes no_eye = one_Track(0, 10);
    // Ending the list right after the track name leaves the eye list empty.
    no_eye.end();
    no_eye.key(1, 2, 3, 0, 10);
    no_eye.end();
    EXPECT_EQ(read_Bytes(no_eye.b), nullptr) << "empty eye list";

    KeyBytes no_target = one_Track(0, 10);
    no_target.key(1, 2, 3, 0, 10);
    no_target.end();
    no_target.end();
    EXPECT_EQ(read_Bytes(no_target.b), nullptr) << "empty target list";
}

// Only track 0 moves the camera: later tracks may carry empty key lists (a
// show's path file with such tracks must load), and a track count larger
// than the data can hold is refused before anything is read.
TEST(KeyFramer, LaterTracksMayBeEmpty)
{
    KeyBytes k;
    k.header(0, 10, 3);
    k.track("cam");
    k.key(1, 2, 3, 0, 10);
    k.end();
    k.key(1, 2, 30, 0, 10);
    k.end();
    for (int i = 1; i < 3; i++) {
        // The empty-named tracks carry an empty eye list and an empty target list.
        k.track("");
        k.end();
        k.end();
    }
    KeyFramer* kf = read_Bytes(k.b);
    ASSERT_TRUE(kf);
    EXPECT_EQ(kf->count, 3);
    // An empty track keeps a null key list instead of failing the load.
    EXPECT_EQ(kf->tracks[2]->position, nullptr);
    Matrix w, c;
    ASSERT_TRUE(run_KeyFramer(kf, &w, &c, 5));
    EXPECT_FLOAT_EQ(c[14], 3);   // eye z of track 0's stored key
    free_KeyFramer(kf);

    KeyBytes many;
    // The header declares 65535 tracks, but the bytes hold one.
    many.header(0, 10, 65535);
    many.track("");
    many.end();
    many.end();
    EXPECT_EQ(read_Bytes(many.b), nullptr);
}

// The camera path writer: the path it writes passes through every key of
// the eye and of the target, y included, up to and on the last frame, and
// at an inner key it moves as the Catmull-Rom tangent says: the line from
// the key before to the key after, over their time apart.
TEST(CamWrite, PathPassesThroughItsKeysWithCatmullRomTangents)
{
    // Eye keys at times 0, 4 and 10; the target has keys only at the ends.
    const float eye[3][4] = {{0, 1, 2, 3}, {4, 5, -2, 7}, {10, -3, 4, 1}};   // t x y z
    const float target[2][4] = {{0, 20, 1, 0}, {10, 20, 5, 9}};
    std::string desc = "frames 0 10\n";
    for (const auto& k : eye) desc += "eye " + std::to_string(k[0]) + " " + std::to_string(k[1]) + " " +
                                      std::to_string(k[2]) + " " + std::to_string(k[3]) + "\n";
    for (const auto& k : target) desc += "target " + std::to_string(k[0]) + " " + std::to_string(k[1]) + " " +
                                         std::to_string(k[2]) + " " + std::to_string(k[3]) + "\n";
    // camwrite's own output is discarded, and o.key is printed only if it succeeded, so r.out
    // holds the file's bytes.
    RunResult r = run_In_Dir({"/bin/sh", "-c", std::string(MORVEK_CAMWRITE) + " c.txt o.key >/dev/null && cat o.key"},
                             {{"c.txt", desc}});
    ASSERT_EQ(r.code, 0) << r.err;
    KeyFramer* kf = read_Bytes(std::vector<uint8_t>(r.out.begin(), r.out.end()));
    ASSERT_TRUE(kf);
    EXPECT_EQ(kf->first, 0);
    EXPECT_EQ(kf->last, 10);
    Matrix w, c;
    // At each eye key's time, elements 12 to 14 of c give the eye position, y included, as the
    // description states it.
    for (const auto& k : eye) {
        ASSERT_EQ(run_KeyFramer(kf, &w, &c, k[0]), 1);
        for (int j = 0; j < 3; j++) EXPECT_NEAR(c[12 + j], k[1 + j], 1e-4) << "eye at t=" << k[0] << " axis " << j;
    }
    // The target keys: the view axis (row 2) points from the eye to them.
    const float* ends[2][2] = {{eye[0], target[0]}, {eye[2], target[1]}};
    for (const auto& e : ends) {
        ASSERT_EQ(run_KeyFramer(kf, &w, &c, e[1][0]), 1);
        float d[3] = {e[1][1] - e[0][1], e[1][2] - e[0][2], e[1][3] - e[0][3]};
        float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Row 2 is the unit view direction. At t = 0 the eye is (1, 2, 3) and the target (20, 1,
        // 0), so d = (19, -1, -3) and len = sqrt(371), about 19.26.
        for (int j = 0; j < 3; j++) EXPECT_NEAR(c[8 + j], d[j] / len, 1e-4) << "view at t=" << e[1][0];
    }
    // A central difference with h = 0.01 estimates the speed at the inner key (t = 4). The tangent
    // is (-0.4, 0.2, -0.2): for x, (-3 - 1) / 10; the 0.02 tolerance absorbs curvature and
    // rounding.
    const float h = 0.01f;
    Matrix a, b;
    ASSERT_EQ(run_KeyFramer(kf, &w, &a, eye[1][0] - h), 1);
    ASSERT_EQ(run_KeyFramer(kf, &w, &b, eye[1][0] + h), 1);
    for (int j = 0; j < 3; j++) {
        float tangent = (eye[2][1 + j] - eye[0][1 + j]) / (eye[2][0] - eye[0][0]);
        EXPECT_NEAR((b[12 + j] - a[12 + j]) / (2 * h), tangent, 0.02) << "speed at the inner key, axis " << j;
    }
    free_KeyFramer(kf);
}
