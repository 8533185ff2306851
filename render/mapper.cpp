// The mapper module: ray casting on a coarse grid (one point every 8 pixels)
// with 16.16 interpolation inside each 8 by 8 block, for planes, tunnel,
// sphere and the sine warper; distance-table lights; table plasma. Ray and
// wave arithmetic is single precision with the C library's double functions;
// grid points whose ray meets nothing store 0.
#include "mapper.h"

#include <cmath>
#include <cstdlib>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "convert.h"
#include "fatal.h"

static int xres, yres;
static int grid_x, grid_y;
static int grid_size;
static int32_t* grid_u;
static int32_t* grid_v;
static int32_t* grid_c;
static const int rad = 256;

static int32_t* table;
static int32_t* sqrt_table;
static int32_t* sqrt_div_table;
static int32_t* div_table;

static const int kLightRows = 300, kLightCols = 512;

struct Vec {
    float x, y, z;
};

static Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
static Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static Vec operator*(float t, Vec a) { return {t * a.x, t * a.y, t * a.z}; }
static Vec operator/(Vec a, float k) { return {a.x / k, a.y / k, a.z / k}; }
static float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A grid value: NaN and infinities (rays that meet nothing) become 0.
static int32_t grid_Int(double v)
{
    return std::isfinite(v) ? plg_Int(v) : 0;
}

static void free_Grid()
{
    free(grid_u);
    free(grid_v);
    free(grid_c);
    grid_u = grid_v = grid_c = nullptr;
}

static void grid_Layout(int w, int h)
{
    if (w == xres && h == yres) return;
    grid_x = w / 8 + (w % 8 ? 2 : 1);
    grid_y = h / 8 + (h % 8 ? 2 : 1);
    xres = w;
    yres = h;
    if ((long long)grid_x * grid_y <= grid_size) return;
    free_Grid();
    grid_size = grid_x * grid_y;
    grid_u = (int32_t*)plg_Alloc(sizeof(int32_t) * (size_t)grid_size);
    grid_v = (int32_t*)plg_Alloc(sizeof(int32_t) * (size_t)grid_size);
    grid_c = (int32_t*)plg_Alloc(sizeof(int32_t) * (size_t)grid_size);
}

// One row of a block: texels along a 16.16 walk, eight steps per block width.
static inline void fill_Span(unsigned char* p, int n, const unsigned char* tex, uint32_t u, uint32_t v, int32_t du,
                             int32_t dv)
{
    for (int k = 0; k < n; k++) {
        p[k] = tex[((v >> 16) & 255) << 8 | ((u >> 16) & 255)];
        u += (uint32_t)du;
        v += (uint32_t)dv;
    }
}

static inline void fill_ShadedSpan(unsigned char* p, int n, const unsigned char* tex, uint32_t u, uint32_t v,
                                   uint32_t c, int32_t du, int32_t dv, int32_t dc)
{
    for (int k = 0; k < n; k++) {
        int shade = (int32_t)c >> 16;
        int texel = tex[((v >> 16) & 255) << 8 | ((u >> 16) & 255)];
        p[k] = (unsigned char)(shade ? (texel * shade) >> 8 : 0);
        u += (uint32_t)du;
        v += (uint32_t)dv;
        c += (uint32_t)dc;
    }
}

// One edge of a block in 16.16, stepped by an eighth of its corner difference per row.
struct Edge {
    uint32_t u, v, c;
    uint32_t du, dv, dc;
    Edge(int top, int bottom, bool shaded)
        : u((uint32_t)grid_u[top] * 256u), v((uint32_t)grid_v[top] * 256u),
          c(shaded ? (uint32_t)grid_c[top] * 256u : 0),
          du(((uint32_t)grid_u[bottom] - (uint32_t)grid_u[top]) * 32u),
          dv(((uint32_t)grid_v[bottom] - (uint32_t)grid_v[top]) * 32u),
          dc(shaded ? ((uint32_t)grid_c[bottom] - (uint32_t)grid_c[top]) * 32u : 0)
    {
    }
    void step()
    {
        u += du;
        v += dv;
        c += dc;
    }
};

static void fill_Block(int c, int r, bool shaded, const unsigned char* tex, Gfx* screen)
{
    int bw = 8 * (c + 1) > xres ? xres - 8 * c : 8;
    int bh = 8 * (r + 1) > yres ? yres - 8 * r : 8;
    Edge left(c * grid_y + r, c * grid_y + r + 1, shaded);
    Edge right((c + 1) * grid_y + r, (c + 1) * grid_y + r + 1, shaded);
    unsigned char* p = screen->pixels + (size_t)(8 * r) * xres + 8 * c;
    for (int row = 0; row < bh; row++, p += xres) {
        int32_t du = (int32_t)(right.u - left.u) >> 3;
        int32_t dv = (int32_t)(right.v - left.v) >> 3;
        if (shaded)
            fill_ShadedSpan(p, bw, tex, left.u, left.v, left.c, du, dv, (int32_t)(right.c - left.c) >> 3);
        else
            fill_Span(p, bw, tex, left.u, left.v, du, dv);
        left.step();
        right.step();
    }
}

static void block_Fill(bool shaded, Gfx* tex, Gfx* screen)
{
    for (int r = 0; r < grid_y - 1; r++)
        for (int c = 0; c < grid_x - 1; c++) fill_Block(c, r, shaded, tex->pixels, screen);
}

// Rows of Rx(a) * Ry(b) * Rz(c) for row vectors (v' = v * M).
static void rotation(float a, float b, float c, float m[3][3])
{
    float ca = cos((double)a), sa = sin((double)a), cb = cos((double)b), sb = sin((double)b);
    float cc = cos((double)c), sc = sin((double)c);
    const float rx[3][3] = {{1, 0, 0}, {0, ca, sa}, {0, -sa, ca}};
    const float ry[3][3] = {{cb, 0, -sb}, {0, 1, 0}, {sb, 0, cb}};
    const float rz[3][3] = {{cc, sc, 0}, {-sc, cc, 0}, {0, 0, 1}};
    float t[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) t[i][j] = rx[i][0] * ry[0][j] + rx[i][1] * ry[1][j] + rx[i][2] * ry[2][j];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) m[i][j] = t[i][0] * rz[0][j] + t[i][1] * rz[1][j] + t[i][2] * rz[2][j];
}

static Vec corner_Ray(float x, float y, float fov, const float m[3][3])
{
    Vec v = {x * m[0][0] + y * m[1][0] + fov * m[2][0], x * m[0][1] + y * m[1][1] + fov * m[2][1],
             x * m[0][2] + y * m[1][2] + fov * m[2][2]};
    float len = sqrt((double)dot(v, v));
    return v / len;
}

// Nearer root of A t^2 + B t + C = 0; NaN when the ray misses.
static float near_Root(float a, float b, float c)
{
    float disc = b * b - 4 * a * c;
    return (-b - sqrt((double)disc)) / (2 * a);
}

static void cast_Ray(Vec o, Vec d, float z, int type, int index)
{
    Vec h;
    int32_t u, v;
    if (type % 3 == 0) {
        float t = fabsf((o.y + o.z - 2 * rad) / (d.y + d.z));
        h = o + t * d;
        u = grid_Int(fabs((double)(h.x + 512)) * 51.2);
        v = grid_Int(fabs((double)(z + h.z)) * 102.4);
    } else if (type % 3 == 1) {
        float t = near_Root(d.x * d.x + d.y * d.y, 2 * (o.x * d.x + o.y * d.y), o.x * o.x + o.y * o.y - rad * rad);
        h = o + t * d;
        u = grid_Int(fabs((double)(h.z + z)) * 51.2);
        v = grid_Int(fabs(atan2((double)h.y, (double)h.x)) * 20860.756700940907);
    } else {
        float t = near_Root(dot(d, d), 2 * dot(o, d), dot(o, o) - rad * rad);
        h = o + t * d;
        u = grid_Int((128 - h.x * 0.5) * 256);
        v = grid_Int((128 - h.y * 0.5) * 256);
    }
    grid_u[index] = u;
    grid_v[index] = v;
    if (type < 3) return;
    double depth = fabs((double)(o.z - h.z)) * 40.96;
    int32_t k = std::isfinite(depth) ? plg_Int(depth) : INT_MIN;
    int32_t s = k == INT_MIN ? 0 : 0xFFFF - k;
    grid_c[index] = s < 0 ? 0 : s;
}

Gfx* run_Mapper(float x, float y, float z, float a, float b, float c, float fov, float hskew, float vskew, int type,
                Gfx* tex, Gfx* screen)
{
    if (screen->width <= 0 || screen->height <= 0) return screen;
    grid_Layout(screen->width, screen->height);
    float m[3][3];
    rotation(a, b, c, m);
    int hx = xres / 2, hy = yres / 2;
    float left = hskew - hx, right = hx - hskew, top = vskew - hy, bottom = hy - vskew;
    Vec tl = corner_Ray(left, top, fov, m), tr = corner_Ray(right, top, fov, m);
    Vec bl = corner_Ray(left, bottom, fov, m), br = corner_Ray(right, bottom, fov, m);
    Vec o = {x, y, type % 3 == 2 ? z : -128.0f};
    Vec l = tl, r = tr;
    Vec dl = (bl - tl) / grid_y, dr = (br - tr) / grid_y;
    for (int row = 0; row < grid_y; row++, l = l + dl, r = r + dr) {
        Vec d = l, step = (r - l) / grid_x;
        for (int col = 0; col < grid_x; col++, d = d + step) cast_Ray(o, d, z, type, col * grid_y + row);
    }
    block_Fill(type >= 3, tex, screen);
    return screen;
}

void map_Done()
{
    free_Grid();
    free(sqrt_div_table);
    free(sqrt_table);
    free(div_table);
    sqrt_div_table = sqrt_table = div_table = table = nullptr;
    xres = yres = grid_x = grid_y = grid_size = 0;
}

Gfx* run_Warper(float x, float y, float dx, float dy, float amp, int type, Gfx* tex, Gfx* screen)
{
    if (screen->width <= 0 || screen->height <= 0) return screen;
    grid_Layout(screen->width, screen->height);
    float py = 0;
    for (int r = 0; r < grid_y; r++) {
        double k1 = sin(sin((double)amp) * cos((double)py)), k2 = sin(cos((double)amp) * sin((double)py));
        float px = 0;
        for (int c = 0; c < grid_x; c++) {
            int index = c * grid_y + r;
            float u = (x + 8 * c) + dx * (sin((double)px) + k1);
            float v = (y + 8 * r) + dy * (cos((double)px) + k2);
            grid_u[index] = grid_Int(u * 256);
            grid_v[index] = grid_Int(v * 256);
            if (type) {
                float s = sin((double)py) * grid_u[index] / 256 + sin((double)px) * grid_v[index] / 256;
                if (!(s >= 0)) s = 0;
                if (s > 255) s = 255;
                grid_c[index] = (int32_t)(s * 256);
            }
            px = px + 0.10471975511965977;
        }
        py = py + 0.09239978392911156;
    }
    block_Fill(type != 0, tex, screen);
    return screen;
}

// Light of kind 0 (655350 / distance), 1 (linear fall-off to 0 at 128) or
// 2 (6553500 / distance squared) at vertical distance dy, horizontal dx.
static int32_t light_Value(int kind, int dx, int dy)
{
    int sq = dx * dx + dy * dy;
    if (kind == 0) {
        float d = sqrt((double)sq);
        return (int32_t)(655350.0f / (d > 0.3f ? d : 0.3f));
    }
    if (kind == 1) {
        double fall = 128 - sqrt((double)sq);
        return (int32_t)((fall > 0 ? fall : 0) * 511.9921875f);
    }
    float fsq = (float)sq;
    return (int32_t)(6553500.0f / (fsq > 0.3f ? fsq : 0.3f));
}

static int32_t* light_Table(int kind)
{
    int32_t** slot = kind == 0 ? &sqrt_div_table : kind == 1 ? &sqrt_table : &div_table;
    if (!*slot) {
        int32_t* t = (int32_t*)plg_Alloc(sizeof(int32_t) * kLightRows * kLightCols);
        for (int dy = 0; dy < kLightRows; dy++)
            for (int dx = 0; dx < kLightCols; dx++) t[dy * kLightCols + dx] = light_Value(kind, dx, dy);
        *slot = t;
    }
    return *slot;
}

static int clamp_Int(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// A span of one row lit from table entries read forwards (step 1),
// backwards (step -1) or one entry throughout (step 0): level a =
// min(255, (i t) mod 2^32 >> 16), pixel (L a) >> 8, plus the old pixel to
// its right (saturating) for an added light. Left to right, so that pixel
// is still the old one when it is read.
static void light_Span(unsigned char* p, int count, const int32_t* t, int step, uint32_t i, unsigned L, bool additive)
{
    int j = 0;
#ifdef __SSE2__
    const __m128i ii = _mm_set1_epi32((int)i), low16 = _mm_set1_epi64x(0xFFFF), zero = _mm_setzero_si128();
    const __m128i cap = _mm_set1_epi16(255), level = _mm_set1_epi16((short)L);
    // Four entries in the order the span reads them.
    auto entries = [&](int k) {
        if (step > 0) return _mm_loadu_si128((const __m128i*)(t + k));
        if (step < 0) return _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)(t - k - 3)), 0x1B);
        return _mm_set1_epi32(t[0]);
    };
    // Bits 16 to 31 of the 32-bit products i t, as four 32-bit lanes.
    auto levels = [&](__m128i e) {
        __m128i even = _mm_and_si128(_mm_srli_epi64(_mm_mul_epu32(e, ii), 16), low16);
        __m128i odd = _mm_and_si128(_mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(e, 32), ii), 16), low16);
        return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
    };
    for (; j + 8 <= count; j += 8) {
        // Levels up to 65535 pack to at most 32767, still above the cap.
        __m128i a = _mm_min_epi16(_mm_packs_epi32(levels(entries(j)), levels(entries(j + 4))), cap);
        __m128i v = _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(a, level), 8), zero);
        if (additive) v = _mm_adds_epu8(v, _mm_loadl_epi64((const __m128i*)(p + j + 1)));
        _mm_storel_epi64((__m128i*)(p + j), v);
    }
#endif
    for (; j < count; j++) {
        unsigned a = (i * (uint32_t)t[step * j]) >> 16;
        unsigned v = (L * (a > 255 ? 255 : a)) >> 8;
        if (additive) v += p[j + 1];
        p[j] = (unsigned char)(v > 255 ? 255 : v);
    }
}

Gfx* run_Light(int x, int y, int r, int g, int b, int i, int type, Gfx* screen)
{
    int w = screen->width, h = screen->height;
    if (w <= 1 || h <= 0) return screen;
    unsigned L = (unsigned)((int32_t)((uint32_t)r + (uint32_t)g + (uint32_t)b) / 3) & 255;
    int kind = type > 2 ? type - 3 : type;
    table = light_Table(kind);
    bool additive = type > 2;
    // Beyond the last table row or column every distance reads the same entry,
    // so the centre can be pulled in without changing a pixel.
    x = clamp_Int(x, -kLightCols, w + kLightCols);
    y = clamp_Int(y, -kLightRows, h + kLightRows);
    const int far = kLightCols - 1, end = w - 1;
    // Columns left of the reach, left of the centre, from the centre on,
    // right of the reach: every column but the last, in order.
    const int bounds[5] = {0, clamp_Int(x - far, 0, end), clamp_Int(x, 0, end), clamp_Int(x + far + 1, 0, end), end};
    for (int row = 0; row < h; row++) {
        const int32_t* t = table + clamp_Int(abs(row - y), 0, kLightRows - 1) * kLightCols;
        unsigned char* p = screen->pixels + (size_t)row * w;
        uint32_t ui = (uint32_t)i;
        light_Span(p + bounds[0], bounds[1] - bounds[0], t + far, 0, ui, L, additive);
        light_Span(p + bounds[1], bounds[2] - bounds[1], t + (x - bounds[1]), -1, ui, L, additive);
        light_Span(p + bounds[2], bounds[3] - bounds[2], t + (bounds[2] - x), 1, ui, L, additive);
        light_Span(p + bounds[3], bounds[4] - bounds[3], t + far, 0, ui, L, additive);
        p[w - 1] = p[w - 2];
    }
    return screen;
}

unsigned char* map_InitPlazma(int w, int h)
{
    w = w > 0 ? w : 0;
    h = h > 0 ? h : 0;
    unsigned char* t = (unsigned char*)plg_Alloc((size_t)4 * w * h);
    float* rows = (float*)plg_Alloc(sizeof(float) * 2 * h);
    float* cols = (float*)plg_Alloc(sizeof(float) * 2 * w);
    float ra = 15 * w * 0.003125f, rb = 37 * w * 0.003125f, rd = w * 4.222973e-05f;
    float ce = 11 * h * 0.003125f, cf = h * 8.7719294e-05f, cg = 31 * h * 0.005f;
    for (int j = 0; j < 2 * h; j++) rows[j] = 1 / (ra * cos((double)(rd * j)) + rb);
    for (int i = 0; i < 2 * w; i++) cols[i] = 1 / (ce * sin((double)(cf * i)) + cg);
    for (int j = 0; j < 2 * h; j++)
        for (int i = 0; i < 2 * w; i++)
            t[(size_t)j * 2 * w + i] = (unsigned char)(int)(127 + 127 * cos((double)(j * cols[i])) * sin((double)(i * rows[j])));
    free(rows);
    free(cols);
    return t;
}

// (bright * ((a + b + c) / 3)) >> 8 in 16-bit steps, the division by 3 as a
// multiplication by 21846 / 65536, which is exact for every sum of three bytes.
static constexpr bool third_IsExact()
{
    for (uint32_t sum = 0; sum <= 3 * 255; sum++)
        if ((sum * 21846u) >> 16 != sum / 3) return false;
    return true;
}
static_assert(third_IsExact());

static inline unsigned char plazma_Pixel(unsigned a, unsigned b, unsigned c, unsigned bright)
{
    return (unsigned char)((bright * ((a + b + c) / 3u)) >> 8);
}

// One image row from three table rows, 16 pixels at a time where SSE2 is
// there; the same arithmetic as plazma_Pixel.
static void plazma_Row(unsigned char* p, const unsigned char* a, const unsigned char* b, const unsigned char* c,
                       int n, unsigned bright)
{
    int k = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), third = _mm_set1_epi16(21846), scale = _mm_set1_epi16((short)bright);
    for (; k + 16 <= n; k += 16) {
        __m128i va = _mm_loadu_si128((const __m128i*)(a + k));
        __m128i vb = _mm_loadu_si128((const __m128i*)(b + k));
        __m128i vc = _mm_loadu_si128((const __m128i*)(c + k));
        __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero)),
                                   _mm_unpacklo_epi8(vc, zero));
        __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero)),
                                   _mm_unpackhi_epi8(vc, zero));
        lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_mulhi_epu16(lo, third), scale), 8);
        hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_mulhi_epu16(hi, third), scale), 8);
        _mm_storeu_si128((__m128i*)(p + k), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; k < n; k++) p[k] = plazma_Pixel(a[k], b[k], c[k], bright);
}

Gfx* run_Plazma(int x1, int y1, int x2, int y2, int x3, int y3, int, int, int b, int, unsigned char* t, Gfx* screen)
{
    int w = screen->width, h = screen->height;
    if (w <= 0 || h <= 0) return screen;
    size_t pitch = (size_t)2 * w;
    const unsigned char* w1 = t + clamp_Int(x1, 0, w) + pitch * clamp_Int(y1, 0, h);
    const unsigned char* w2 = t + clamp_Int(x2, 0, w) + pitch * clamp_Int(y2, 0, h);
    const unsigned char* w3 = t + clamp_Int(x3, 0, w) + pitch * clamp_Int(y3, 0, h);
    unsigned bright = (unsigned)b & 255;
    unsigned char* p = screen->pixels;
    for (int row = 0; row < h; row++, w1 += pitch, w2 += pitch, w3 += pitch, p += w)
        plazma_Row(p, w1, w2, w3, w, bright);
    return screen;
}

MapState map_State()
{
    return {xres, yres, grid_x, grid_y, grid_size, grid_u, grid_v, grid_c, table, sqrt_div_table, sqrt_table, div_table};
}
