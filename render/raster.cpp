// Rasteriser set-up, clipping, edges and the polygon fillers. The frustum is
// four planes through the eye, built in camera space from two field-of-view
// factors and moved into world space once per frame; a polygon is tested by
// outcodes, clipped (Sutherland-Hodgman) in a per-polygon arena, projected,
// split into left and right 16.16 edges and filled row by row.
#include "raster.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "convert.h"
#include "fatal.h"

unsigned char* raster_Output;
int raster_XRES, raster_YRES, raster_WIDTH;
Matrix* raster_Camera;
Matrix* raster_Matrix;
ClipPlane pp[4];
ClipPlane *p0 = &pp[0], *p1 = &pp[1], *p2 = &pp[2], *p3 = &pp[3];
RasterEdge *led, *red;
int led_num, red_num;

// Cells and vertices made while clipping one polygon. Allocations are
// rounded up to 8 bytes so cells stay aligned.
alignas(16) static unsigned char raster_Memory[raster_ArenaBytes];
static unsigned char* raster_MemNext = raster_Memory;
static unsigned char* const raster_MemEnd = raster_Memory + sizeof raster_Memory;
static RasterEdge led_buf[10], red_buf[10];

unsigned char* raster_Texture;
int raster_TextureWidth, raster_TextureHeight;
static float orgu, dudx, dudy, orgv, dvdx, dvdy, orgz, dzdx, dzdy;
static float dudx16, dvdx16, dzdx16;

// Projected coordinates beyond this are garbage (a vertex at the eye, a
// damaged world); such a polygon covers no row.
static const float kScreenLimit = 16384;

int raster_Init(unsigned char* output, int xres, int yres, Matrix* worldToCamera, Matrix* cameraToWorld)
{
    if (!output) return 1;
    raster_Output = output;
    raster_XRES = xres;
    raster_YRES = yres;
    raster_Camera = worldToCamera;
    raster_Matrix = cameraToWorld;
    p0 = &pp[0], p1 = &pp[1], p2 = &pp[2], p3 = &pp[3];   // another rasteriser may have pointed them elsewhere
    return 0;
}

static void set_CameraPlane(ClipPlane* p, float a, float b, float c)
{
    float len = (float)sqrt(a * a + b * b + c * c);
    if (len == 0) len = 1;
    p->ca = a / len;
    p->cb = b / len;
    p->cc = c / len;
    p->cd = -0.0f;
}

void raster_SetFOV(float xfov, float yfov)
{
    double hx = 0.5 * raster_XRES, hy = 0.5 * raster_YRES;
    float k0 = (float)((hx - 1.1) / xfov), k1 = (float)((hx - 0.1) / xfov);
    float k2 = (float)(-(hy - 1.1) / yfov), k3 = (float)(-(hy - 0.1) / yfov);
    set_CameraPlane(p0, -1, 0, k0);
    set_CameraPlane(p1, 1, 0, k1);
    set_CameraPlane(p2, 0, 1, k2);
    set_CameraPlane(p3, 0, -1, k3);
}

void raster_TransformPlane(ClipPlane* p)
{
    const Matrix& m = *raster_Matrix;
    p->a = p->ca * m[0] + p->cb * m[4] + p->cc * m[8];
    p->b = p->ca * m[1] + p->cb * m[5] + p->cc * m[9];
    p->c = p->ca * m[2] + p->cb * m[6] + p->cc * m[10];
    p->d = -(p->a * m[12] + p->b * m[13] + p->c * m[14]);
}

void raster_Update(float xfov, float yfov)
{
    Matrix& w = *raster_Camera;
    for (int i = 0; i < 16; i += 4) {
        w[i] *= xfov;
        w[i + 1] *= yfov;
    }
    for (ClipPlane* p : {p0, p1, p2, p3}) raster_TransformPlane(p);
}

void raster_SetPlane(ClipPlane* p, float x1, float y1, float z1, float x2, float y2, float z2,
                     float x3, float y3, float z3)
{
    float ax = x1 - x3, ay = y1 - y3, az = z1 - z3;   // P1 - P3
    float bx = x2 - x1, by = y2 - y1, bz = z2 - z1;   // P2 - P1
    set_CameraPlane(p, ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
    p->cd = -(p->ca * x1 + p->cb * y1 + p->cc * z1);
}

int raster_LocatePoint(RasterVertex* v)
{
    int code = 0;
    ClipPlane* planes[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; i++) {
        const ClipPlane* p = planes[i];
        v->d[i] = p->a * v->x + p->b * v->y + p->c * v->z + p->d;
        if (!(v->d[i] >= 0)) code |= 1 << i;
    }
    return code;
}

void raster_ResetArena()
{
    raster_MemNext = raster_Memory;
}

void* raster_Alloc(int n)
{
    unsigned char* p = raster_MemNext;
    size_t rounded = ((size_t)n + 7) & ~(size_t)7;
    if (rounded >= (size_t)(raster_MemEnd - p))
        plg_Fatal("raster_Alloc(): polygon too large for the %d-byte clip arena", (int)sizeof raster_Memory);
    raster_MemNext = p + rounded;
    return p;
}

static RasterCell* new_Cell(RasterVertex* v)
{
    RasterCell* c = (RasterCell*)raster_Alloc(sizeof(RasterCell));
    c->vertex = v;
    c->next = nullptr;
    return c;
}

// A point of the edge a-b lies on the side of a plane where both a and b
// lie. Its rounded position can say otherwise when the plane passes close
// by, or when one end is far away (then the rounding is large); the clipped
// polygon would then cross a later plane four times and gain two corners
// there, and a few such planes exhaust the arena. Such a distance is moved
// onto the plane, or just outside it, so every plane adds at most one corner
// and a clipped triangle fits the arena.
static void keep_Side(RasterVertex* v, const RasterVertex* a, const RasterVertex* b)
{
    for (int i = 0; i < 4; i++) {
        bool in = a->d[i] >= 0;
        if (in == (b->d[i] >= 0) && in != (v->d[i] >= 0)) v->d[i] = in ? 0.0f : -FLT_MIN;
    }
}

RasterCell* raster_ClipEdge(RasterCell* a, RasterCell* b, float t)
{
    const RasterVertex* va = a->vertex;
    const RasterVertex* vb = b->vertex;
    RasterVertex* v = (RasterVertex*)raster_Alloc(sizeof(RasterVertex));
    memset(v, 0, sizeof *v);
    v->x = va->x + t * (vb->x - va->x);
    v->y = va->y + t * (vb->y - va->y);
    v->z = va->z + t * (vb->z - va->z);
    v->u = va->u + t * (vb->u - va->u);
    v->v = va->v + t * (vb->v - va->v);
    raster_LocatePoint(v);
    keep_Side(v, va, vb);
    return new_Cell(v);
}

RasterCell* raster_ClipPolygon(RasterCell* list, int plane)
{
    RasterCell* head = nullptr;
    RasterCell** tail = &head;
    int cells = 0;
    auto append = [&](RasterCell* c) {
        *tail = c;
        tail = &c->next;
        cells++;
    };
    for (RasterCell* c = list; c; c = c->next) {
        RasterCell* n = c->next ? c->next : list;
        float dc = c->vertex->d[plane], dn = n->vertex->d[plane];
        if (dc >= 0) {
            append(new_Cell(c->vertex));
            if (!(dn >= 0)) append(raster_ClipEdge(c, n, dc / (dc - dn)));
        } else if (dn >= 0) {
            append(raster_ClipEdge(c, n, dc / (dc - dn)));
        }
    }
    return cells > 2 ? head : nullptr;
}

void raster_TransformVertex(RasterVertex* v)
{
    const Matrix& m = *raster_Camera;
    v->X = v->x * m[0] + v->y * m[4] + v->z * m[8] + m[12];
    v->Y = v->x * m[1] + v->y * m[5] + v->z * m[9] + m[13];
    v->Z = v->x * m[2] + v->y * m[6] + v->z * m[10] + m[14];
    v->sx = (float)(raster_XRES / 2) - v->X / v->Z;
    v->sy = (float)(raster_YRES / 2) - v->Y / v->Z;
}

RasterCell* raster_Visibility(RasterCell* list)
{
    raster_ResetArena();
    int all = 0xF, any = 0;
    for (RasterCell* c = list; c; c = c->next) {
        int code = raster_LocatePoint(c->vertex);
        all &= code;
        any |= code;
    }
    if (all) return nullptr;
    for (int i = 0; i < 4; i++)
        if (any & (1 << i)) {
            list = raster_ClipPolygon(list, i);
            if (!list) return nullptr;
        }
    for (RasterCell* c = list; c; c = c->next) raster_TransformVertex(c->vertex);
    return list;
}

int raster_AddEdge(RasterCell* a, RasterCell* b, RasterEdge* e)
{
    const RasterVertex* P = a->vertex;
    const RasterVertex* Q = b->vertex;
    float y0 = ceilf(P->sy), y1 = ceilf(Q->sy);
    int rows = (int)(y1 - y0);
    if (rows <= 0) return 0;
    float step = (Q->sx - P->sx) / (Q->sy - P->sy);
    e->x = plg_Int(((y0 - P->sy) * step + P->sx) * 65536.0f);
    e->first = (int)y0;
    e->rows = rows;
    e->step = plg_Int(step * 65536.0f);
    return 1;
}

static bool on_Screen(const RasterVertex* v)
{
    return std::fabs(v->sx) <= kScreenLimit && std::fabs(v->sy) <= kScreenLimit;
}

int raster_CreateEdges(RasterCell* list)
{
    RasterCell *top = nullptr, *bottom = nullptr;
    float ty = 16384, by = -16384;
    for (RasterCell* c = list; c; c = c->next) {
        if (!on_Screen(c->vertex)) return 0;
        float sy = c->vertex->sy;
        if (sy < ty) {
            ty = sy;
            top = c;
        }
        if (sy > by) {
            by = sy;
            bottom = c;
        }
    }
    if (!top || !bottom || (int)(ceilf(by) - 1) < (int)ceilf(ty)) return 0;
    int n = 0;
    for (RasterCell* a = top; a != bottom;) {
        RasterCell* b = a->next ? a->next : list;
        if (n == 10) return 0;
        n += raster_AddEdge(a, b, &red_buf[n]);
        a = b;
    }
    red_num = n;
    n = 0;
    for (RasterCell* a = bottom; a != top;) {
        RasterCell* b = a->next ? a->next : list;
        if (n == 10) return 0;
        n += raster_AddEdge(b, a, &led_buf[9 - n]);
        a = b;
    }
    led_num = n;
    led = &led_buf[10 - n];
    red = red_buf;
    return 1;
}

// Walks the rows of the edge lists, handing each row's span (columns a + 1
// to b, cut to the target) to row(line, a, b); row is called for every row,
// with an empty span off the target, so that it can step its gradients.
template <class Row>
static void walk_Rows(unsigned char* out, int pitch, int width, Row row)
{
    if (red_num <= 0 || led_num <= 0) return;
    const RasterEdge* L = led;
    const RasterEdge* R = red;
    int lleft = led_num, rleft = red_num;
    int lx = L->x, lrows = L->rows, rx = R->x, rrows = R->rows;
    for (int y = R->first;; y++) {
        int xl = lx / 65536, xr = rx / 65536;
        int a = xl < xr ? xl : xr, b = xl < xr ? xr : xl;
        if (a < -1) a = -1;
        if (b > width - 1) b = width - 1;
        if (y < 0 || y >= raster_YRES) b = a;
        row(b > a ? out + (ptrdiff_t)y * pitch : out, a, b);
        if (--lrows == 0) {
            if (--lleft == 0) return;
            L++;
            lx = L->x;
            lrows = L->rows;
        } else {
            lx = (int)((uint32_t)lx + (uint32_t)L->step);
        }
        if (--rrows == 0) {
            if (--rleft == 0) return;
            R++;
            rx = R->x;
            rrows = R->rows;
        } else {
            rx = (int)((uint32_t)rx + (uint32_t)R->step);
        }
    }
}

static int wrap_Div(int a, int b, int n)   // (a - b) / n with 32-bit wrapping subtraction
{
    return (int)((uint32_t)a - (uint32_t)b) / n;
}

static int clamp_Row(int v)
{
    int top = (raster_TextureHeight - 1) << 16;
    return v < 0 ? 0 : v > top ? top : v;
}

// Draws n texels from 16.16 (u, v) with per-pixel steps; SHIFT is log2 of the width.
template <int SHIFT>
static unsigned char* run_Texels(unsigned char* dst, uint32_t u, int v, int du, int dv, int n)
{
    const unsigned char* tex = raster_Texture;
    const int mask = (1 << SHIFT) - 1;
    for (int i = 0; i < n; i++) {
        *dst++ = tex[((v >> 16) << SHIFT) + (((int)u >> 16) & mask)];
        u += (uint32_t)du;
        v += dv;
    }
    return dst;
}

template <int SHIFT>
static void texture_Span(float U0, float V0, float Z0, int count, unsigned char* dst)
{
    float zi = 65536 / Z0;
    int u = plg_Int(U0 * zi), v = plg_Int(V0 * zi);
    while (count >= 16) {
        U0 += dudx16;
        V0 += dvdx16;
        Z0 += dzdx16;
        zi = 65536 / Z0;
        int un = plg_Int(U0 * zi), vn = clamp_Row(plg_Int(V0 * zi));
        v = clamp_Row(v);
        dst = run_Texels<SHIFT>(dst, (uint32_t)u, v, wrap_Div(un, u, 16), (vn - v) / 16, 16);
        u = un;
        v = vn;
        count -= 16;
    }
    if (count > 0) {
        float zn = 65536 / (Z0 + count * dzdx);
        int un = plg_Int((U0 + count * dudx) * zn), vn = clamp_Row(plg_Int((V0 + count * dvdx) * zn));
        v = clamp_Row(v);
        run_Texels<SHIFT>(dst, (uint32_t)u, v, wrap_Div(un, u, count), (vn - v) / count, count);
    }
}

typedef void (*SpanFn)(float, float, float, int, unsigned char*);

static SpanFn span_For(int width)
{
    switch (width) {
    case 16: return texture_Span<4>;
    case 32: return texture_Span<5>;
    case 64: return texture_Span<6>;
    case 128: return texture_Span<7>;
    case 256: return texture_Span<8>;
    case 512: return texture_Span<9>;
    default: return nullptr;
    }
}

void raster_TextureSpan(float u, float v, float z, int count, unsigned char* dst)
{
    SpanFn span = span_For(raster_TextureWidth);
    if (span) span(u, v, z, count, dst);
}

// Gradients of the quantity f (given at A, B, C as fa, fb, fc already divided
// by Z) over the screen, with the scaled edge terms a, b, c, d.
struct Gradient {
    float org, dx, dy;
};

static Gradient gradient(float fa, float fb, float fc, float sxA, float syA, float a, float b, float c, float d)
{
    Gradient g;
    float fB = fb - fa, fC = fc - fa;
    g.dx = fC * b + fB * d;
    g.dy = fC * a + fB * c;
    g.org = fa - sxA * g.dx - syA * g.dy;
    return g;
}

// Sets the u (scaled by uscale), v and 1/Z gradients; 0 for a zero area.
static int init_Gradients(RasterCell* list, float uscale)
{
    const RasterVertex* A = list->vertex;
    const RasterVertex* B = list->next->vertex;
    const RasterVertex* C = list->next->next->vertex;
    float zA = 1 / A->Z, zB = 1 / B->Z, zC = 1 / C->Z;
    float a = B->sx - A->sx, b = A->sy - B->sy, c = A->sx - C->sx, d = C->sy - A->sy;
    float det = a * d - b * c;
    if (det == 0) return 0;
    a /= det, b /= det, c /= det, d /= det;
    Gradient gu = gradient(zA * (uscale * A->u), zB * (uscale * B->u), zC * (uscale * C->u), A->sx, A->sy, a, b, c, d);
    Gradient gv = gradient(zA * A->v, zB * B->v, zC * C->v, A->sx, A->sy, a, b, c, d);
    Gradient gz = gradient(zA, zB, zC, A->sx, A->sy, a, b, c, d);
    orgu = gu.org, dudx = gu.dx, dudy = gu.dy, dudx16 = 16 * dudx;
    orgv = gv.org, dvdx = gv.dx, dvdy = gv.dy, dvdx16 = 16 * dvdx;
    orgz = gz.org, dzdx = gz.dx, dzdy = gz.dy, dzdx16 = 16 * dzdx;
    return 1;
}

int raster_TextureInit(RasterCell* list)
{
    return init_Gradients(list, 1);
}

int raster_TexturePolygon(RasterCell* list, int width, int height, unsigned char* texture)
{
    SpanFn span = span_For(width);
    if (!span || height <= 0 || height > raster_MaxTextureHeight || !texture) return 0;
    raster_Texture = texture;
    raster_TextureWidth = width;
    raster_TextureHeight = height;
    raster_WIDTH = raster_XRES;
    list = raster_Visibility(list);
    if (!list || !raster_TextureInit(list) || !raster_CreateEdges(list)) return 0;
    int y = red->first;
    float U = orgu + y * dudy, V = orgv + y * dvdy, Z = orgz + y * dzdy;
    walk_Rows(raster_Output, raster_WIDTH, raster_XRES, [&](unsigned char* line, int a, int b) {
        if (b > a) span(U + (a + 1) * dudx, V + (a + 1) * dvdx, Z + (a + 1) * dzdx, b - a, line + a + 1);
        U += dudy;
        V += dvdy;
        Z += dzdy;
    });
    return 1;
}

// The target of the flat and Gouraud fillers: the frame after clipping, or
// an already projected list drawn into output with the given pitch.
static RasterCell* choose_Target(RasterCell* list, int pitch, unsigned char** output)
{
    if (pitch == 0) {
        *output = raster_Output;
        raster_WIDTH = raster_XRES;
        return raster_Visibility(list);
    }
    raster_WIDTH = pitch;
    return list;
}

int raster_FlatPolygon(RasterCell* list, int colour, int pitch, unsigned char* output)
{
    list = choose_Target(list, pitch, &output);
    if (!list || !raster_CreateEdges(list)) return 0;
    unsigned char c = (unsigned char)colour;
    walk_Rows(output, raster_WIDTH, raster_WIDTH, [&](unsigned char* line, int a, int b) {
        if (b > a) memset(line + a + 1, c, b - a);
    });
    return 1;
}

int raster_GouraudInit(RasterCell* list)
{
    return init_Gradients(list, 255);
}

static int gouraud_At(float I, float Z)
{
    return plg_Int(65536 / Z * I);
}

void raster_GouraudSpan(float I0, float Z0, int count, unsigned char* dst)
{
    int i = gouraud_At(I0, Z0);
    while (count > 0) {
        int n = count >= 16 ? 16 : count;
        I0 += n * dudx;
        Z0 += n * dzdx;
        int next = gouraud_At(I0, Z0), di = wrap_Div(next, i, n);
        for (int k = 0; k < n; k++) {
            *dst++ = (unsigned char)(i / 65536);
            i = (int)((uint32_t)i + (uint32_t)di);
        }
        i = next;
        count -= n;
    }
}

int raster_GouraudPolygon(RasterCell* list, int pitch, unsigned char* output)
{
    list = choose_Target(list, pitch, &output);
    if (!list || !raster_GouraudInit(list) || !raster_CreateEdges(list)) return 0;
    int y = red->first;
    float I = orgu + y * dudy, Z = orgz + y * dzdy;
    walk_Rows(output, raster_WIDTH, raster_WIDTH, [&](unsigned char* line, int a, int b) {
        if (b > a) raster_GouraudSpan(I + (a + 1) * dudx, Z + (a + 1) * dzdx, b - a, line + a + 1);
        I += dudy;
        Z += dzdy;
    });
    return 1;
}
