// Matrices and the keyframer camera: affine inverse and products, the camera
// path reader and the per-frame evaluation of its Bezier tracks. Key lists
// are read in a loop with every read checked, so a truncated or endless file
// is refused instead of read past its end.
#include "camera.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "dat.h"
#include "fatal.h"

static FILE* KeyFile;    // the keyframer file being read
static KeyTrack* TRA;    // its block of track records
static bool KeyShort;    // the file ended inside the last key list read

int invert_Matrix(Matrix* src, Matrix* dst)
{
    const Matrix& m = *src;
    Matrix r;
    r[0] = m[5] * m[10] - m[6] * m[9];
    r[1] = m[2] * m[9] - m[1] * m[10];
    r[2] = m[1] * m[6] - m[2] * m[5];
    r[4] = m[8] * m[6] - m[4] * m[10];
    r[5] = m[0] * m[10] - m[2] * m[8];
    r[6] = m[2] * m[4] - m[0] * m[6];
    r[8] = m[4] * m[9] - m[5] * m[8];
    r[9] = m[1] * m[8] - m[0] * m[9];
    r[10] = m[0] * m[5] - m[1] * m[4];
    float det = r[0] * m[0] + r[1] * m[4] + r[2] * m[8];
    if (det == 0 || !std::isfinite(det)) return 0;
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) r[i] /= det;
    r[12] = -(m[12] * r[0] + m[13] * r[4] + m[14] * r[8]);
    r[13] = -(m[12] * r[1] + m[13] * r[5] + m[14] * r[9]);
    r[14] = -(m[12] * r[2] + m[13] * r[6] + m[14] * r[10]);
    r[3] = r[7] = r[11] = 0;
    r[15] = 1;
    for (float v : r.m)
        if (!std::isfinite(v)) return 0;
    *dst = r;
    return 1;
}

void mul_Matrix(Matrix* a, Matrix* b)
{
    Matrix r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            float s = 0;
            for (int k = 0; k < 4; k++) s += (*b)[i * 4 + k] * (*a)[k * 4 + j];
            r[i * 4 + j] = s;
        }
    *a = r;
}

void init_Matrix(Matrix* m)
{
    for (int i = 0; i < 16; i++) (*m)[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void move_Matrix(Matrix* m, float x, float y, float z)
{
    Matrix t;
    init_Matrix(&t);
    t[12] = x;
    t[13] = y;
    t[14] = z;
    mul_Matrix(m, &t);
}

void rotate_Matrix(Matrix* m, float angle, int axis)
{
    if (axis < 0 || axis > 2) return;
    float c = cosf(angle), s = sinf(angle);
    Matrix r;
    init_Matrix(&r);
    int i = axis == 0 ? 1 : 0, j = axis == 2 ? 1 : 2;   // the two axes that turn
    r[i * 5] = c;
    r[j * 5] = c;
    r[i * 4 + j] = axis == 1 ? -s : s;
    r[j * 4 + i] = axis == 1 ? s : -s;
    mul_Matrix(m, &r);
}

// Little-endian reads from KeyFile; each returns 0 at the end of the data.
static int read_Bytes(void* p, size_t n)
{
    return fread(p, 1, n, KeyFile) == n;
}

static int read_U16(int* v)
{
    uint8_t b[2];
    if (!read_Bytes(b, 2)) return 0;
    *v = b[0] | b[1] << 8;
    return 1;
}

static int read_Float(float* v)
{
    uint8_t b[4];
    if (!read_Bytes(b, 4)) return 0;
    uint32_t bits = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
    memcpy(v, &bits, 4);
    return 1;
}

static void free_Keys(CameraKey* k)
{
    while (k) {
        CameraKey* n = k->next;
        free(k);
        k = n;
    }
}

static int read_Key(CameraKey* k)
{
    float* f[11] = {&k->x, &k->y, &k->z, &k->time, &k->ox, &k->oy, &k->oz, &k->ix, &k->iy, &k->iz, &k->end};
    for (float* p : f)
        if (!read_Float(p)) return 0;
    k->next = nullptr;
    return 1;
}

CameraKey* Load_KEY()
{
    KeyShort = false;
    CameraKey* head = nullptr;
    CameraKey** tail = &head;
    for (;;) {
        uint8_t flag;
        if (!read_Bytes(&flag, 1)) break;
        if (flag == 0) return head;
        CameraKey* k = (CameraKey*)plg_Alloc(sizeof(CameraKey));
        if (!read_Key(k)) {
            free(k);
            break;
        }
        *tail = k;
        tail = &k->next;
    }
    free_Keys(head);
    KeyShort = true;
    return nullptr;
}

static int read_Track(KeyTrack* t)
{
    int ignored;
    uint8_t len;
    if (!read_U16(&ignored) || !read_Bytes(&len, 1)) return 0;
    if (len) {
        t->name = (char*)plg_Alloc(len + 1u);
        memset(t->name, 0, len + 1u);
        if (!read_Bytes(t->name, len)) return 0;
    }
    t->position = Load_KEY();
    if (KeyShort) return 0;
    t->target = Load_KEY();
    return !KeyShort;
}

// Bytes from the stream's position to its end; -1 when it cannot be told.
static long bytes_Left(FILE* f)
{
    long at = ftell(f);
    if (at < 0 || fseek(f, 0, SEEK_END) != 0) return -1;
    long end = ftell(f);
    if (fseek(f, at, SEEK_SET) != 0) return -1;
    return end - at;
}

void free_KeyFramer(KeyFramer* kf)
{
    if (!kf) return;
    for (int i = 0; i < kf->count; i++) {
        free(kf->tracks[i]->name);
        free_Keys(kf->tracks[i]->position);
        free_Keys(kf->tracks[i]->target);
    }
    if (kf->count) free(kf->tracks[0]);
    free(kf->tracks);
    free(kf);
}

KeyFramer* read_KeyFramer(FILE* f)
{
    KeyFile = f;
    KeyFramer* kf = (KeyFramer*)plg_Alloc(sizeof(KeyFramer));
    int count;
    // A track takes at least 5 bytes (value, name length, two empty lists):
    // a count the data cannot hold is refused before its block is made.
    if (!read_U16(&kf->first) || !read_U16(&kf->last) || !read_U16(&count) || count == 0 ||
        (long)count * 5 > bytes_Left(f)) {
        free(kf);
        return nullptr;
    }
    TRA = (KeyTrack*)plg_Alloc(sizeof(KeyTrack) * count);
    memset(TRA, 0, sizeof(KeyTrack) * count);
    kf->tracks = (KeyTrack**)plg_Alloc(sizeof(KeyTrack*) * count);
    kf->count = count;
    for (int i = 0; i < count; i++) kf->tracks[i] = &TRA[i];
    for (int i = 0; i < count; i++)
        if (!read_Track(&TRA[i])) {
            free_KeyFramer(kf);
            return nullptr;
        }
    // Only track 0 moves the camera, so only its lists must hold keys.
    if (!TRA[0].position || !TRA[0].target) {
        free_KeyFramer(kf);
        return nullptr;
    }
    return kf;
}

KeyFramer* load_KeyFramer(const char* name)
{
    FILE* f = dat_OpenFile(name);
    if (!f) return nullptr;
    KeyFramer* kf = read_KeyFramer(f);
    fclose(f);
    return kf;
}

static float length3(float x, float y, float z)
{
    return (float)sqrt(x * x + y * y + z * z);
}

int create_Camera(Matrix* worldToCamera, Matrix* cameraToWorld, float* eye, float* target)
{
    float dx = target[0] - eye[0], dy = target[1] - eye[1], dz = target[2] - eye[2];
    float len = length3(dx, dy, dz);
    if (len == 0) return 0;
    float fx = dx / len, fy = dy / len, fz = dz / len;
    float flat = fx * fx + fz * fz;
    float slen = (float)sqrt(flat);
    if (slen == 0) return 0;
    float ux = fx * fy, uy = -flat, uz = fy * fz;
    float ulen = length3(ux, uy, uz);
    if (ulen == 0) return 0;
    Matrix c = {{-fz / slen, 0, fx / slen, 0,
                 ux / ulen, uy / ulen, uz / ulen, 0,
                 fx, fy, fz, 0,
                 eye[0], eye[1], eye[2], 1}};
    Matrix w;
    if (!invert_Matrix(&c, &w)) return 0;
    *cameraToWorld = c;
    *worldToCamera = w;
    return 1;
}

// The point of a key list at time t: a key taken as stored keeps its y, a
// point on a Bezier segment has its y negated.
static void eval_Track(CameraKey* k, float t, float* out)
{
    if (k->next) {
        while (t >= k->end) {
            k = k->next;
            if (!k->next) break;
        }
    }
    if (!k->next) {
        out[0] = k->x;
        out[1] = k->y;
        out[2] = k->z;
        return;
    }
    CameraKey* n = k->next;
    // Two keys at one time: the segment has no length, so take its end.
    float s = n->time == k->time ? 1.0f : (t - k->time) / (n->time - k->time);
    float r = 1 - s;
    float a = r * r * r, b = 3 * r * r * s, c = 3 * r * s * s, d = s * s * s;
    out[0] = a * k->x + b * k->ox + c * n->ix + d * n->x;
    out[1] = -(a * k->y + b * k->oy + c * n->iy + d * n->y);
    out[2] = a * k->z + b * k->oz + c * n->iz + d * n->z;
}

int run_KeyFramer(KeyFramer* kf, Matrix* worldToCamera, Matrix* cameraToWorld, float t)
{
    if (t < kf->first || t > kf->last) return 0;
    float eye[3], target[3];
    eval_Track(kf->tracks[0]->position, t, eye);
    eval_Track(kf->tracks[0]->target, t, target);
    return create_Camera(worldToCamera, cameraToWorld, eye, target);
}
