// Triangle fillers and the additive line of the object renderer. All six
// triangle fillers share one edge walker: 16.16 accumulators that start half
// a pixel in, step before each row, skip rows above the image and stop below
// it; the bottom row and one-pixel spans are never drawn. Integer arithmetic
// wraps at 32 bits as the fixed-point format does, so absurd coordinates
// give garbage pixels inside the image but never a fault or a long loop.
#include "texture.h"

#include <cstdint>
#include <utility>

#include "convert.h"

static int xres, yres, shading;
static unsigned char* out;
static unsigned char* tex;
static unsigned char* phong;
static int* bump;

void tex_Init(int xr, int yr, int mode, unsigned char* o, unsigned char* t, unsigned char* p, int* b)
{
    xres = xr;
    yres = yr;
    shading = mode;
    out = o;
    tex = t;
    phong = p;
    bump = b;
}

static bool has_Target()
{
    return out && xres > 0 && yres > 0;
}

// 32-bit wrapping helpers: the fixed-point values overflow the way the
// machine words they model do.
static int32_t wrap(int64_t v)
{
    return (int32_t)(uint32_t)v;
}

static int32_t div32(int32_t a, int32_t b)
{
    if (b == 0) return 0;
    if (b == -1) return wrap(-(int64_t)a);
    return a / b;
}

static int fix_Int(uint32_t acc)
{
    return (int32_t)acc >> 16;
}

static unsigned char add_Sat(int a, int b)
{
    int v = a + b;
    return (unsigned char)(v > 255 ? 255 : v);
}

// ---- triangle edge walker ---------------------------------------------

// A vertex of the walk: its row and its quantities, x first.
template <int N>
struct Corner {
    int y;
    int q[N];
};

// Accumulators of the two sides on the current row, as the span sees them.
struct Row {
    int y;
    const uint32_t* left;
    const uint32_t* right;
};

template <int N>
static void edge_Steps(const Corner<N>& a, const Corner<N>& b, uint32_t* step)
{
    if (a.y == b.y) return;
    int32_t dy = wrap((int64_t)b.y - a.y);
    for (int i = 0; i < N; i++) step[i] = (uint32_t)div32(wrap(((int64_t)b.q[i] - a.q[i]) * 65536), dy);
}

template <int N>
static void edge_Start(const Corner<N>& v, uint32_t* acc)
{
    for (int i = 0; i < N; i++) acc[i] = (uint32_t)v.q[i] * 65536u + 32768u;
}

// Rows y0 .. y1 - 1: step both sides, then draw. Returns false once a row
// reaches the bottom of the image, which ends the whole triangle.
template <int N, class Draw>
static bool walk_Rows(int y0, int y1, uint32_t* l, const uint32_t* sl, uint32_t* s, const uint32_t* ss,
                      Draw& span)
{
    int64_t y = y0;
    if (y < 0) {
        // Rows above the image are stepped, not drawn: n steps at once.
        int64_t n = std::min<int64_t>(-y, (int64_t)y1 - y0);
        if (n > 0) {
            for (int i = 0; i < N; i++) {
                l[i] += (uint32_t)n * sl[i];
                s[i] += (uint32_t)n * ss[i];
            }
            y += n;
        }
    }
    for (; y < y1; y++) {
        if (y >= yres) return false;
        for (int i = 0; i < N; i++) {
            l[i] += sl[i];
            s[i] += ss[i];
        }
        int lx = fix_Int(l[0]), rx = fix_Int(s[0]);
        if (lx > rx) span(Row{(int)y, s, l});
        else span(Row{(int)y, l, s});
    }
    return true;
}

template <int N, class Draw>
static void walk_Triangle(Corner<N> v0, Corner<N> v1, Corner<N> v2, Draw span)
{
    if (v0.y > v1.y) std::swap(v0, v1);
    if (v2.y < v1.y) std::swap(v1, v2);
    if (v0.y > v1.y) std::swap(v0, v1);
    const Corner<N>&t = v0, &m = v1, &b = v2;
    uint32_t s_tm[N] = {}, s_mb[N] = {}, s_tb[N] = {};
    edge_Steps(t, m, s_tm);
    edge_Steps(m, b, s_mb);
    edge_Steps(t, b, s_tb);
    uint32_t lng[N], sht[N];
    edge_Start(t, lng);
    edge_Start(t, sht);
    if (!walk_Rows<N>(t.y, m.y, lng, s_tb, sht, s_tm, span)) return;
    if (t.y == m.y) edge_Start(m, sht);
    walk_Rows<N>(m.y, b.y, lng, s_tb, sht, s_mb, span);
}

// ---- spans ------------------------------------------------------------

// Columns of a row's span inside the image. `strict` adds the conditions
// r >= 1 and l < xres of the plain fillers. `skip` is how many pixel steps
// lie left of column 0.
struct Span {
    int l, r;        // span ends as walked
    int32_t width;   // r - l
    int x0, x1;      // drawn columns
    uint32_t skip;
    unsigned char* row;
};

static bool span_Clip(int y, int l, int r, bool strict, Span& sp)
{
    sp.l = l;
    sp.r = r;
    sp.width = wrap((int64_t)r - l);
    if (sp.width < 1) return false;
    if (strict && (r < 1 || l >= xres)) return false;
    sp.x0 = l < 0 ? 0 : l;
    sp.x1 = r > xres - 1 ? xres - 1 : r;
    if (sp.x0 > sp.x1) return false;
    sp.skip = l < 0 ? (uint32_t)(-(int64_t)l) : 0;
    sp.row = out + (size_t)y * xres;
    return true;
}

// An attribute along the span: starts at the left integer part, steps to
// the right integer part; advanced past the columns left of the image.
static uint32_t span_Step(const Span& sp, uint32_t left, uint32_t right)
{
    return (uint32_t)div32(wrap(((int64_t)fix_Int(right) - fix_Int(left)) * 65536), sp.width);
}

static uint32_t span_Start(const Span& sp, uint32_t left, uint32_t step)
{
    return (uint32_t)fix_Int(left) * 65536u + sp.skip * step;
}

// The packed texture word of a (u, v) pair of accumulators: u in the top
// 16 bits, v in the low 16, both 8.8; returns the start, sets the step.
static uint32_t word_Span(const Span& sp, const uint32_t* lq, const uint32_t* rq, uint32_t& step)
{
    int ul = fix_Int(lq[0]), vl = fix_Int(lq[1]);
    int32_t du = div32(wrap(((int64_t)fix_Int(rq[0]) - ul) * 256), sp.width);
    int32_t dv = div32(wrap(((int64_t)fix_Int(rq[1]) - vl) * 256), sp.width);
    step = (uint32_t)du * 65536u + (uint32_t)dv;
    uint32_t w = (uint32_t)ul * 16777216u + (uint32_t)vl * 256u;
    return w + sp.skip * step;
}

static int texel(uint32_t w)
{
    return (int)((w & 0xFF00) + (w >> 24));
}

// ---- untextured fillers -----------------------------------------------

static Corner<1> corner(const float* p)
{
    return {plg_Int(p[1]), {plg_Int(p[0])}};
}

void tex_Flat(float* a, float* b, float* c, int colour)
{
    if (!has_Target()) return;
    unsigned char k = (unsigned char)colour;
    walk_Triangle<1>(corner(a), corner(b), corner(c), [&](const Row& r) {
        Span sp;
        if (!span_Clip(r.y, fix_Int(r.left[0]), fix_Int(r.right[0]), true, sp)) return;
        for (int x = sp.x0; x <= sp.x1; x++) sp.row[x] = k;
    });
}

void tex_Glenz(float* a, float* b, float* c, int colour)
{
    if (!has_Target()) return;
    int k = colour & 255;
    walk_Triangle<1>(corner(a), corner(b), corner(c), [&](const Row& r) {
        Span sp;
        if (!span_Clip(r.y, fix_Int(r.left[0]), fix_Int(r.right[0]), true, sp)) return;
        for (int x = sp.x0; x <= sp.x1; x++) sp.row[x] = (unsigned char)((k + sp.row[x]) >> 1);
    });
}

static Corner<2> corner(const float* p, int i)
{
    return {plg_Int(p[1]), {plg_Int(p[0]), i & 255}};
}

void tex_Gouraud(float* a, float* b, float* c, int ia, int ib, int ic, int colour)
{
    if (!has_Target()) return;
    int k = colour & 255;
    walk_Triangle<2>(corner(a, ia), corner(b, ib), corner(c, ic), [&](const Row& r) {
        Span sp;
        if (!span_Clip(r.y, fix_Int(r.left[0]), fix_Int(r.right[0]), true, sp)) return;
        uint32_t di = span_Step(sp, r.left[1], r.right[1]);
        uint32_t i = span_Start(sp, r.left[1], di);
        for (int x = sp.x0; x <= sp.x1; x++, i += di) sp.row[x] = add_Sat(k, ((int32_t)i >> 16) & 255);
    });
}

// ---- textured fillers -------------------------------------------------

static Corner<3> corner(const float* p, const float* t)
{
    return {plg_Int(p[1]), {plg_Int(p[0]), plg_Int(t[0]), plg_Int(t[1])}};
}

void tex_Texture(float* a, float* b, float* c, float* ta, float* tb, float* tc, int colour)
{
    if (!has_Target() || !tex) return;
    int k = shading == 2 ? colour & 255 : 0;
    walk_Triangle<3>(corner(a, ta), corner(b, tb), corner(c, tc), [&](const Row& r) {
        Span sp;
        if (!span_Clip(r.y, fix_Int(r.left[0]), fix_Int(r.right[0]), true, sp)) return;
        uint32_t dw;
        uint32_t w = word_Span(sp, r.left + 1, r.right + 1, dw);
        for (int x = sp.x0; x <= sp.x1; x++, w += dw) sp.row[x] = add_Sat(tex[texel(w)], k);
    });
}

static Corner<4> corner(const float* p, const float* t, int i)
{
    return {plg_Int(p[1]), {plg_Int(p[0]), plg_Int(t[0]), plg_Int(t[1]), i & 255}};
}

void tex_GouraudTexture(float* a, float* b, float* c, float* ta, float* tb, float* tc, int ia, int ib, int ic)
{
    if (!has_Target() || !tex) return;
    walk_Triangle<4>(corner(a, ta, ia), corner(b, tb, ib), corner(c, tc, ic), [&](const Row& r) {
        Span sp;
        if (!span_Clip(r.y, fix_Int(r.left[0]), fix_Int(r.right[0]), false, sp)) return;
        uint32_t dw, di = span_Step(sp, r.left[3], r.right[3]);
        uint32_t w = word_Span(sp, r.left + 1, r.right + 1, dw);
        uint32_t i = span_Start(sp, r.left[3], di);
        for (int x = sp.x0; x <= sp.x1; x++, w += dw, i += di)
            sp.row[x] = add_Sat(tex[texel(w)], ((int32_t)i >> 16) & 255);
    });
}

static Corner<5> corner(const float* p, const float* t, const float* q)
{
    return {plg_Int(p[1]), {plg_Int(p[0]), plg_Int(t[0]), plg_Int(t[1]), plg_Int(q[0]), plg_Int(q[1])}};
}

// The phong fetch displaced by the bump offset under the texture walk,
// kept inside the map (the last row start, not the last byte, is the top).
static int bumped(int ip, int it)
{
    int64_t k = (int64_t)ip - bump[it];
    return (int)(k < 0 ? 0 : k > 0xFF00 ? 0xFF00 : k);
}

static unsigned char phong_Pixel(int it, int ip, int k)
{
    if (!bump) return add_Sat(phong[ip], tex[it]);
    if (shading == 7) return tex[bumped(ip, it)];
    if (shading == 2) return add_Sat(k, tex[bumped(ip, it)]);
    return add_Sat(phong[bumped(ip, it)], tex[it]);
}

void tex_PhongTexture(float* a, float* b, float* c, float* ta, float* tb, float* tc, float* pa, float* pb,
                      float* pc, int colour)
{
    if (!has_Target() || !tex || !phong) return;
    // With a bump table only modes 2, 7 and 8 have a pixel formula.
    if (bump && shading != 2 && shading != 7 && shading != 8) return;
    int k = colour & 255;
    walk_Triangle<5>(corner(a, ta, pa), corner(b, tb, pb), corner(c, tc, pc), [&](const Row& r) {
        Span sp;
        if (!span_Clip(r.y, fix_Int(r.left[0]), fix_Int(r.right[0]), false, sp)) return;
        uint32_t dt, dp;
        uint32_t t = word_Span(sp, r.left + 1, r.right + 1, dt);
        uint32_t p = word_Span(sp, r.left + 3, r.right + 3, dp);
        for (int x = sp.x0; x <= sp.x1; x++, t += dt, p += dp) sp.row[x] = phong_Pixel(texel(t), texel(p), k);
    });
}

// ---- antialiased line -------------------------------------------------

static const int64_t kMaxLead = 1 << 22;

// Adds `amount` to the pixel at working coordinates (u, w); skips pixels
// outside the image.
static void line_Add(bool steep, int64_t u, int64_t w, int amount)
{
    int64_t col = steep ? w : u, row = steep ? u : w;
    if (col < 0 || col >= xres || row < 0 || row >= yres) return;
    unsigned char& p = out[row * xres + col];
    int64_t v = (int64_t)p + amount;
    p = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One endpoint: its column xp, its row yp and its share of both rows.
// Returns ye, where the line crosses column xp.
static float line_End(bool steep, float x, float y, float g, float c, int& xp)
{
    float s = x + 0.5f;
    xp = plg_Int(s);
    float ye = y + g * ((float)xp - x);
    int yp = plg_Int(ye);
    float gap = 1.0f - s + (float)xp;
    line_Add(steep, xp, yp, plg_Int((1.0f - ye + (float)yp) * gap * c));
    line_Add(steep, xp, (int64_t)yp + 1, plg_Int((ye - (float)yp) * gap * c));
    return ye;
}

void tex_Line(float* p0, float* p1, int intensity)
{
    if (!has_Target()) return;
    float x0 = p0[0], y0 = p0[1], x1 = p1[0], y1 = p1[1];
    float c = (float)intensity;
    int64_t dx = plg_Int(x1 - x0), dy = plg_Int(y1 - y0);
    bool steep = (dx < 0 ? -dx : dx) < (dy < 0 ? -dy : dy);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (x1 == x0) return;   // no extent along the major axis: nothing to draw
    float g = (y1 - y0) / (x1 - x0);
    int xa, xb;
    float iy = line_End(steep, x0, y0, g, c, xa) + g;
    line_End(steep, x1, y1, g, c, xb);
    // The interior walks iy by repeated float additions, which cannot be
    // jumped exactly; a line starting millions of pixels before the image
    // (a vertex next to the eye) keeps only its endpoints.
    if ((int64_t)xa + 1 < -kMaxLead) return;
    // Past the image's far edge no interior pixel can land inside it.
    int64_t end = std::min<int64_t>((int64_t)xb - 1, steep ? yres : xres);
    for (int64_t x = (int64_t)xa + 1; x <= end; x++) {
        int yi = plg_Int(iy);
        line_Add(steep, x, yi, plg_Int((1.0f - iy + (float)yi) * c));
        line_Add(steep, x, (int64_t)yi + 1, plg_Int((iy - (float)yi) * c));
        iy += g;
    }
}
