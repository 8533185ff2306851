// Mesh members and the per-frame 3D object pipeline. A mesh is two signed
// 16-bit counts minus one, the vertices and the faces, little-endian; it is
// refused when it is shorter than its counts, has negative sizes or indexes
// a vertex that does not exist. Vertex normals are computed once at load;
// each frame rotates, projects, sorts and hands every face to a filler.
#include "object.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "convert.h"
#include "dat.h"
#include "fatal.h"
#include "texture.h"

Gfx* phong_Table = nullptr;

// ---- loading ----------------------------------------------------------

static bool read_Shorts(FILE* f, int* dst, int n)
{
    std::vector<unsigned char> raw((size_t)n * 2);
    if (n && fread(raw.data(), 2, (size_t)n, f) != (size_t)n) return false;
    for (int i = 0; i < n; i++) dst[i] = (int16_t)(raw[2 * i] | raw[2 * i + 1] << 8);
    return true;
}

static void* alloc_Array(size_t count, size_t size)
{
    return plg_Alloc(count * size);
}

static VecObject* new_Object(int nv, int nf)
{
    VecObject* o = (VecObject*)plg_Alloc(sizeof(VecObject));
    o->nv = nv;
    o->nf = nf;
    o->faces = (int*)alloc_Array(3 * (size_t)nf, sizeof(int));
    o->keys = (FaceKey*)alloc_Array(nf, sizeof(FaceKey));
    o->work = (float*)alloc_Array(3 * (size_t)nv, sizeof(float));
    o->vertices = (float*)alloc_Array(3 * (size_t)nv, sizeof(float));
    o->normals = (float*)alloc_Array(3 * (size_t)nv, sizeof(float));
    o->worknormals = (float*)alloc_Array(3 * (size_t)(nf > nv ? nf : nv), sizeof(float));
    return o;
}

// Cross product of the two edges from a; not normalised.
static void face_Normal(const float* v, const int* f, float* n)
{
    const float *a = v + 3 * f[0], *b = v + 3 * f[1], *c = v + 3 * f[2];
    float e1x = b[0] - a[0], e1y = b[1] - a[1], e1z = b[2] - a[2];
    float e2x = c[0] - a[0], e2y = c[1] - a[1], e2z = c[2] - a[2];
    n[0] = e1y * e2z - e2y * e1z;
    n[1] = e1z * e2x - e2z * e1x;
    n[2] = e1x * e2y - e1y * e2x;
}

// The mean of the face normals around each vertex, scaled to length 128.
// Sums run over the faces in file order, as a per-vertex search would; a
// face naming one vertex twice counts once; an unused vertex gets 0.
static void vertex_Normals(VecObject* o)
{
    std::vector<float> sum(3 * (size_t)o->nv, 0.0f);
    std::vector<int> count(o->nv, 0);
    for (int f = 0; f < o->nf; f++) {
        const int* v = o->faces + 3 * f;
        const float* n = o->worknormals + 3 * f;
        for (int k = 0; k < 3; k++) {
            if ((k > 0 && v[k] == v[0]) || (k > 1 && v[k] == v[1])) continue;
            for (int e = 0; e < 3; e++) sum[3 * v[k] + e] += n[e];
            count[v[k]]++;
        }
    }
    for (int i = 0; i < o->nv; i++) {
        float* out = o->normals + 3 * i;
        if (count[i] == 0) {
            out[0] = out[1] = out[2] = 0.0f;
            continue;
        }
        float m[3];
        for (int e = 0; e < 3; e++) m[e] = sum[3 * i + e] / (float)count[i];
        float len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        if (len == 0.0f) len = 1.0f;
        for (int e = 0; e < 3; e++) out[e] = m[e] / len * 128.0f;
    }
}

VecObject* vec_Read(FILE* f)
{
    int counts[2];
    if (!read_Shorts(f, counts, 2) || counts[0] < -1 || counts[1] < -1) return nullptr;
    VecObject* o = new_Object(counts[0] + 1, counts[1] + 1);
    std::vector<int> v(3 * (size_t)o->nv);
    bool ok = read_Shorts(f, v.data(), 3 * o->nv) && read_Shorts(f, o->faces, 3 * o->nf);
    for (int i = 0; ok && i < 3 * o->nf; i++) ok = o->faces[i] >= 0 && o->faces[i] < o->nv;
    if (!ok) {
        vec_Done(o);
        return nullptr;
    }
    for (int i = 0; i < 3 * o->nv; i++) o->vertices[i] = (float)v[i];
    for (int i = 0; i < o->nf; i++) face_Normal(o->vertices, o->faces + 3 * i, o->worknormals + 3 * i);
    vertex_Normals(o);
    return o;
}

VecObject* vec_Load(const char* name)
{
    FILE* f = dat_OpenFile(name);
    if (!f) return nullptr;
    VecObject* o = vec_Read(f);
    fclose(f);
    return o;
}

void vec_Done(VecObject* o)
{
    free(o->faces);
    free(o->keys);
    free(o->work);
    free(o->vertices);
    free(o->normals);
    free(o->worknormals);
    free(o);
}

Gfx* vec_BumpTable(Gfx* height)
{
    if (height->width != 256 || height->height != 256)
        plg_Fatal("vec_BumpTable(): height picture is %dx%d, not 256x256", height->width, height->height);
    Gfx* table = gfx_Init(1024, 256);
    int* e = (int*)table->pixels;
    const unsigned char* h = height->pixels;
    for (int y = 1; y < 255; y++)
        for (int x = 1; x < 255; x++)
            e[y * 256 + x] = (h[y * 256 + x - 1] - h[y * 256 + x + 1]) + (h[(y - 1) * 256 + x] - h[(y + 1) * 256 + x]) * 256;
    return table;
}

// Quicksort with Hoare partition. The smaller part is sorted by recursion
// and the larger by the loop, which leaves the same order as two recursive
// calls (the parts are disjoint) with a stack of at most log2(n) frames.
void vec_SortFaces(FaceKey* keys, int lo, int hi)
{
    while (lo < hi) {
        int p = keys[(lo + hi) / 2].depth;
        int i = lo, j = hi;
        do {
            while (keys[i].depth < p) i++;
            while (keys[j].depth > p) j--;
            if (i <= j) std::swap(keys[i++], keys[j--]);
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) vec_SortFaces(keys, lo, j);
            lo = i;
        } else {
            if (i < hi) vec_SortFaces(keys, i, hi);
            hi = j;
        }
    }
}

// ---- drawing ----------------------------------------------------------

// s^6 of a sine half-wave, the highlight falling from the map's centre.
static void make_Phong()
{
    float t[256];
    for (int i = 0; i < 256; i++) {
        float s = (float)std::sin(i * 0.01227189613067115);
        t[i] = (float)std::pow((double)s, 6.0);
    }
    phong_Table = gfx_Init(256, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) phong_Table->pixels[y * 256 + x] = (unsigned char)(int)((t[y] * t[x]) * 255.0);
}

// The sines and cosines are taken in double and rounded to float: the float
// functions differ in the last bit for some angles, which moves pixels.
Rotation vec_Rotation(float ax, float ay, float az)
{
    float sx = (float)std::sin((double)ax), cx = (float)std::cos((double)ax);
    float sy = (float)std::sin((double)ay), cy = (float)std::cos((double)ay);
    float sz = (float)std::sin((double)az), cz = (float)std::cos((double)az);
    Rotation r;
    r.m[0][0] = cz * cy + sy * sx * sz;
    r.m[0][1] = sz * cx;
    r.m[0][2] = sx * sz * cy - sy * cz;
    r.m[1][0] = sy * sx * cz - sz * cy;
    r.m[1][1] = cz * cx;
    r.m[1][2] = sx * cz * cy + sy * sz;
    r.m[2][0] = sy * cx;
    r.m[2][1] = sx;   // subtracted below
    r.m[2][2] = cx * cy;
    return r;
}

// Rotates the point whose coordinates are truncated from p, in place.
static void rotate(const Rotation& r, float* p)
{
    float px = (float)plg_Int(p[0]), py = (float)plg_Int(p[1]), pz = (float)plg_Int(p[2]);
    p[0] = r.m[0][0] * px + r.m[0][1] * py + r.m[0][2] * pz;
    p[1] = r.m[1][0] * px + r.m[1][1] * py + r.m[1][2] * pz;
    p[2] = r.m[2][0] * px - r.m[2][1] * py + r.m[2][2] * pz;
}

struct Frame {
    VecObject* obj;
    int shading;
    int r, g, b;
    bool bump;
};

static void transform(const Frame& fr, const Rotation& rot, float fov, float x, float y, float z, int w, int h)
{
    VecObject* o = fr.obj;
    memcpy(o->work, o->vertices, sizeof(float) * 3 * o->nv);
    memcpy(o->worknormals, o->normals, sizeof(float) * 3 * o->nv);
    for (int i = 0; i < o->nv; i++) {
        float* p = o->work + 3 * i;
        rotate(rot, p);
        if (fr.shading != 6) rotate(rot, o->worknormals + 3 * i);
        if (fr.shading != 4) {
            p[0] += x;
            p[1] += y;
        }
        p[2] += z;
        float d = p[2] + 400.0f;
        if (d == 0.0f) continue;
        if (fr.shading == 4) {
            p[0] = fov * p[0] / d + x;
            p[1] = y - fov * p[1] / d;
        } else {
            p[0] = fov * p[0] / d + (float)(w * 0.5);
            p[1] = (float)(h * 0.5) - fov * p[1] / d;
        }
    }
}

static void sort_Faces(VecObject* o)
{
    for (int f = 0; f < o->nf; f++) {
        const int* v = o->faces + 3 * f;
        o->keys[f].face = f;
        o->keys[f].depth = plg_Int(o->work[3 * v[0] + 2] + o->work[3 * v[1] + 2] + o->work[3 * v[2] + 2]);
    }
    if (o->nf > 0) vec_SortFaces(o->keys, 0, o->nf - 1);
}

static bool face_Drawn(const Frame& fr, const float* a, const float* b, const float* c)
{
    if (a[2] <= -400.0f || b[2] <= -400.0f || c[2] <= -400.0f) return false;
    if (fr.shading == 0 || fr.shading == 3) return true;
    return (b[1] - a[1]) * (c[0] - a[0]) - (c[1] - a[1]) * (b[0] - a[0]) < 0.0f;
}

static int64_t magnitude(float v)
{
    int64_t t = plg_Int(v);
    return t < 0 ? -t : t;
}

// Light of a vertex from the view-axis part of its normal: 0 to 128.
static int intensity(const float* n)
{
    int64_t z = magnitude(n[2]);
    return (int)((z * z) >> 7);
}

static void draw_Face(const Frame& fr, int f)
{
    VecObject* o = fr.obj;
    const int* v = o->faces + 3 * f;
    float *A = o->work + 3 * v[0], *B = o->work + 3 * v[1], *C = o->work + 3 * v[2];
    if (!face_Drawn(fr, A, B, C)) return;
    const float *na = o->normals + 3 * v[0], *nb = o->normals + 3 * v[1], *nc = o->normals + 3 * v[2];
    const float *wa = o->worknormals + 3 * v[0], *wb = o->worknormals + 3 * v[1], *wc = o->worknormals + 3 * v[2];
    float oa[2] = {na[0] + 128, na[1] + 128}, ob[2] = {nb[0] + 128, nb[1] + 128}, oc[2] = {nc[0] + 128, nc[1] + 128};
    float va[2] = {wa[0] + 128, wa[1] + 128}, vb[2] = {wb[0] + 128, wb[1] + 128}, vc[2] = {wc[0] + 128, wc[1] + 128};
    int K = (int)((uint32_t)fr.r * 65536u + (uint32_t)fr.g * 256u + (uint32_t)fr.b);
    if ((fr.bump && (fr.shading == 2 || fr.shading == 7)) || fr.shading == 8) {
        tex_PhongTexture(A, B, C, oa, ob, oc, va, vb, vc, K);
        return;
    }
    float k = (float)(magnitude(wa[2] + wb[2] + wc[2]) * (1.0 / 768));
    int lit = (int)((uint32_t)plg_Int(k * fr.r) * 65536u + (uint32_t)plg_Int(k * fr.g) * 256u + (uint32_t)plg_Int(k * fr.b));
    int ia = intensity(wa), ib = intensity(wb), ic = intensity(wc);
    switch (fr.shading) {
    case 0:
        tex_Line(A, B, fr.b);
        tex_Line(B, C, fr.b);
        tex_Line(A, C, fr.b);
        break;
    case 1: tex_Flat(A, B, C, lit); break;
    case 3: tex_Glenz(A, B, C, lit); break;
    case 4: tex_Flat(A, B, C, K); break;
    case 5: tex_Gouraud(A, B, C, ia & 255, ib & 255, ic & 255, K); break;
    case 9:
        tex_GouraudTexture(A, B, C, oa, ob, oc, ia > 5 ? ia - 5 : ia, ib > 5 ? ib - 5 : ib, ic > 5 ? ic - 5 : ic);
        break;
    default: tex_Texture(A, B, C, va, vb, vc, K); break;   // 2, 6, 7 and anything else
    }
}

Gfx* run_Object(VecObject* obj, float fov, int shading, float x, float y, float z, int r, int g, int b, float ax,
                float ay, float az, Gfx* bump, Gfx* tex, Gfx* screen)
{
    if (!phong_Table) make_Phong();
    if (!obj) return screen;
    bool phong_As_Texture = (shading >= 0 && shading <= 5) || !tex;
    tex_Init(screen->width, screen->height, shading, screen->pixels,
             phong_As_Texture ? phong_Table->pixels : tex->pixels, phong_Table->pixels,
             bump ? (int*)bump->pixels : nullptr);
    Frame fr{obj, shading, r, g, b, bump != nullptr};
    transform(fr, vec_Rotation(ax, ay, az), fov, x, y, z, screen->width, screen->height);
    sort_Faces(obj);
    for (int i = obj->nf - 1; i >= 0; i--) draw_Face(fr, obj->keys[i].face);
    return screen;
}
