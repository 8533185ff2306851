// Scene rasteriser. The frustum is built once in camera space and moved
// into each object's space per frame; polygons are clipped there, projected
// with the object's screen-scaled matrix (screen y grows with camera y), cut
// into 16.16 edges and filled with spans that divide once per 16 pixels.
// Spans and rows are kept inside the frame whatever the input.
#include "raster09.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace raster09 {

static int xres, yres;
static unsigned char* output;
static ClipPlane frustum[4];   // camera space, in the second half of each record
static Matrix* projection;
static unsigned char* texture;
static int shade;

struct Gradient {
    float dx, dy, org;   // change per pixel, per row, value at pixel (0, 0)
};
static Gradient gU, gV, gW;   // U = -255 u / Z, V = -255 v / Z, W = -1 / Z
static float dW16;

static RasterEdge led_buf[10], red_buf[10];
static RasterEdge *led, *red;
static int led_num, red_num;

// Projected positions beyond this are not from a visible polygon (a vertex
// at the eye, a damaged mesh); such a polygon covers no row.
static const float kScreenLimit = 16384;

int raster_Round(float v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return (int)std::lrint(v);
}

void raster_Init(int w, int h, unsigned char* out)
{
    xres = w;
    yres = h;
    output = out;
}

static void set_Plane(ClipPlane* p, float a, float b, float c)
{
    float len = std::sqrt(a * a + b * b + c * c);
    p->ca = a / len;
    p->cb = b / len;
    p->cc = c / len;
    p->cd = -0.0f;
}

void raster_SetFOV(float fx, float fy)
{
    float Fx = xres * fx, Fy = xres * fy;
    int hx = xres / 2, hy = yres / 2;
    set_Plane(&frustum[0], -1, 0, (hx - 0.1f) / Fx);
    set_Plane(&frustum[1], 1, 0, (hx - 1.1f) / Fx);
    set_Plane(&frustum[2], 0, 1, (hy - 0.1f) / Fy);
    set_Plane(&frustum[3], 0, -1, (hy - 1.1f) / Fy);
}

void raster_Update(Matrix* cameraToObject, ClipPlane* out)
{
    const Matrix& m = *cameraToObject;
    for (int i = 0; i < 4; i++) {
        ClipPlane& p = out[i];
        p = frustum[i];
        float a = p.ca * m[0] + p.cb * m[4] + p.cc * m[8];
        float b = p.ca * m[1] + p.cb * m[5] + p.cc * m[9];
        float c = p.ca * m[2] + p.cb * m[6] + p.cc * m[10];
        p.a = a;
        p.b = b;
        p.c = c;
        p.d = -(a * m[12] + b * m[13] + c * m[14]);
    }
}

void raster_SetObject(Matrix* objectToScreen, ClipPlane* planes)
{
    projection = objectToScreen;
    p0 = &planes[0];
    p1 = &planes[1];
    p2 = &planes[2];
    p3 = &planes[3];
}

static void project(RasterVertex* v)
{
    const Matrix& m = *projection;
    v->X = v->x * m[0] + v->y * m[4] + v->z * m[8] + m[12];
    v->Y = v->x * m[1] + v->y * m[5] + v->z * m[9] + m[13];
    v->Z = v->x * m[2] + v->y * m[6] + v->z * m[10] + m[14];
    v->sx = (float)(xres / 2) - v->X / v->Z;
    v->sy = v->Y / v->Z + (float)(yres / 2);
}

RasterCell* raster_Visibility(RasterCell* ring)
{
    raster_ResetArena();
    int all = 0xF, any = 0;
    for (RasterCell* c = ring; c; c = c->next) {
        int code = raster_LocatePoint(c->vertex);
        all &= code;
        any |= code;
    }
    if (all) return nullptr;
    for (int i = 0; i < 4; i++)
        if (any & (1 << i)) {
            ring = raster_ClipPolygon(ring, i);
            if (!ring) return nullptr;
        }
    for (RasterCell* c = ring; c; c = c->next) project(c->vertex);
    return ring;
}

// One edge from the upper point P to the lower point Q; 0 when it covers no row.
static int add_Edge(const RasterVertex* P, const RasterVertex* Q, RasterEdge* e)
{
    float y0 = std::ceil(P->sy), y1 = std::ceil(Q->sy);
    int rows = (int)(y1 - y0);
    if (rows <= 0) return 0;
    float step = (Q->sx - P->sx) / (Q->sy - P->sy);
    e->x = raster_Round(((y0 - P->sy) * step + P->sx) * 65536.0f);
    e->first = (int)y0;
    e->rows = rows;
    e->step = raster_Round(step * 65536.0f);
    return 1;
}

static bool on_Screen(const RasterVertex* v)
{
    return std::fabs(v->sx) <= kScreenLimit && std::fabs(v->sy) <= kScreenLimit;
}

int raster_CreateEdges(RasterCell* ring)
{
    RasterCell *top = nullptr, *bottom = nullptr;
    float ty = 16384, by = -16384;
    for (RasterCell* c = ring; c; c = c->next) {
        if (!on_Screen(c->vertex)) return 0;
        float sy = c->vertex->sy;
        if (sy < ty) ty = sy, top = c;
        if (sy > by) by = sy, bottom = c;
    }
    if (!top || !bottom || (int)std::ceil(by) - 1 < (int)std::ceil(ty)) return 0;
    int n = 0;
    for (RasterCell* a = top; a != bottom;) {
        RasterCell* b = a->next ? a->next : ring;
        if (n == 10) return 0;
        n += add_Edge(a->vertex, b->vertex, &red_buf[n]);
        a = b;
    }
    red_num = n;
    n = 0;
    for (RasterCell* a = bottom; a != top;) {
        RasterCell* b = a->next ? a->next : ring;
        if (n == 10) return 0;
        n += add_Edge(b->vertex, a->vertex, &led_buf[9 - n]);
        a = b;
    }
    led_num = n;
    led = &led_buf[10 - n];
    red = red_buf;
    return 1;
}

static Gradient gradient(const float* q, const RasterVertex* const* v, float det)
{
    float x1 = v[1]->sx - v[0]->sx, y1 = v[1]->sy - v[0]->sy;
    float x2 = v[2]->sx - v[0]->sx, y2 = v[2]->sy - v[0]->sy;
    Gradient g;
    g.dx = ((q[1] - q[0]) * y2 - (q[2] - q[0]) * y1) / det;
    g.dy = ((q[2] - q[0]) * x1 - (q[1] - q[0]) * x2) / det;
    g.org = q[0] - v[0]->sx * g.dx - v[0]->sy * g.dy;
    return g;
}

int raster_TextureInit(RasterCell* ring)
{
    const RasterVertex* v[3] = {ring->vertex, ring->next->vertex, ring->next->next->vertex};
    float U[3], V[3], W[3];
    for (int k = 0; k < 3; k++) {
        W[k] = -1 / v[k]->Z;
        U[k] = W[k] * v[k]->u * 255;
        V[k] = W[k] * v[k]->v * 255;
    }
    float det = (v[1]->sx - v[0]->sx) * (v[2]->sy - v[0]->sy) - (v[2]->sx - v[0]->sx) * (v[1]->sy - v[0]->sy);
    if (det == 0) return 0;
    gU = gradient(U, v, det);
    gV = gradient(V, v, det);
    gW = gradient(W, v, det);
    dW16 = 16 * gW.dx;
    return 1;
}

// n texels from 16.16 (u, v) stepping (du, dv): texel 0 is transparent,
// the others are darkened by the shade.
static unsigned char* run_Texels(unsigned char* dst, uint32_t& u, uint32_t& v, int du, int dv, int n)
{
    const unsigned char* tex = texture;
    for (int i = 0; i < n; i++) {
        int t = tex[((u >> 16) & 0xFF) + ((v >> 8) & 0xFF00)];
        if (t) {
            int p = t - shade;
            *dst = (unsigned char)(p < 0 ? 0 : p);
        }
        dst++;
        u += (uint32_t)du;
        v += (uint32_t)dv;
    }
    return dst;
}

// The pixels from column x on, count of them, of a row whose values at
// column 0 are (U, V, W).
static void texture_Span(unsigned char* dst, int x, int count, float U, float V, float W)
{
    U += x * gU.dx;
    V += x * gV.dx;
    W += x * gW.dx;
    uint32_t u = (uint32_t)raster_Round(U * 65536 / W), v = (uint32_t)raster_Round(V * 65536 / W);
    float Nu = gU.dx * W - U * gW.dx, Nv = gV.dx * W - V * gW.dx;
    while (count >= 16) {
        float W1 = W + dW16, k = 65536 / (W * W1);
        dst = run_Texels(dst, u, v, raster_Round(Nu * k), raster_Round(Nv * k), 16);
        W = W1;
        count -= 16;
    }
    if (count > 0) {
        float k = 65536 / (W * (W + count * gW.dx));
        run_Texels(dst, u, v, raster_Round(Nu * k), raster_Round(Nv * k), count);
    }
}

int raster_TexturePolygon(RasterCell* ring, unsigned char* tex, int s)
{
    texture = tex;
    shade = s & 0xFF;
    ring = raster09::raster_Visibility(ring);
    if (!ring || !raster09::raster_TextureInit(ring) || !raster09::raster_CreateEdges(ring)) return 0;
    if (red_num <= 0 || led_num <= 0) return 1;
    const RasterEdge *L = led, *R = red;
    int lleft = led_num, rleft = red_num, lx = L->x, lrows = L->rows, rx = R->x, rrows = R->rows;
    int y = R->first;
    float U = gU.org + y * gU.dy, V = gV.org + y * gV.dy, W = gW.org + y * gW.dy;
    for (;; y++) {
        int xl = lx >> 16, xr = rx >> 16;
        int x0 = xl < xr ? xl : xr, x1 = xl < xr ? xr : xl;
        if (x0 < -1) x0 = -1;
        if (x1 > xres - 1) x1 = xres - 1;
        if (x1 > x0 && y >= 0 && y < yres)
            texture_Span(output + (ptrdiff_t)y * xres + x0 + 1, x0 + 1, x1 - x0, U, V, W);
        U += gU.dy;
        V += gV.dy;
        W += gW.dy;
        if (--lrows == 0) {
            if (--lleft == 0) break;
            L++;
            lx = L->x;
            lrows = L->rows;
        } else {
            lx = (int)((uint32_t)lx + (uint32_t)L->step);
        }
        if (--rrows == 0) {
            if (--rleft == 0) break;
            R++;
            rx = R->x;
            rrows = R->rows;
        } else {
            rx = (int)((uint32_t)rx + (uint32_t)R->step);
        }
    }
    return 1;
}

}  // namespace raster09
