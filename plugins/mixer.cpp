// Mixer: the compositing plug-in. Every operation works in place on the image
// of " in=" (operation 1 returns the image of " tex=" untouched). Pixel sums
// wrap to their low 8 bits except where an operation clamps; products with the
// intensity wrap as 32-bit ints do. Smoothing reads past the image's last
// pixel (the last steps of a pass) as 0.
#include "mixer.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "convert.h"
#include "pull.h"

Mixer::Mixer(Script* s, PlugIn* next) : Stream(s, next)
{
    plg_Trace(s);
    in = s->plg_Parse(" in=");
    tex = s->plg_Parse(" tex=");
    bump = s->plg_Parse(" bump=");
    op = s->plg_Parse(" op=", 2);
    Int = s->plg_Parse(" Int=", 0);
    plg_Printf("\n");
}

// t * k as a 32-bit int product: wraps, never traps.
static inline int mul_Wrap(int a, int k)
{
    return (int)((unsigned)a * (unsigned)k);
}

// Applies f(i, t) to every pixel pair. The loops run in blocks of fixed
// length so the compiler can vectorise them; an image mixed with itself takes
// the one-pointer form, since the two-pointer form promises no overlap.
template <class F>
static void point_Apart(unsigned char* __restrict I, const unsigned char* __restrict T, size_t n, F f)
{
    size_t p = 0;
    for (; p + 64 <= n; p += 64)
        for (size_t j = p; j < p + 64; j++) I[j] = (unsigned char)f(I[j], T[j]);
    for (; p < n; p++) I[p] = (unsigned char)f(I[p], T[p]);
}

template <class F>
static void point_Self(unsigned char* I, size_t n, F f)
{
    size_t p = 0;
    for (; p + 64 <= n; p += 64)
        for (size_t j = p; j < p + 64; j++) I[j] = (unsigned char)f(I[j], I[j]);
    for (; p < n; p++) I[p] = (unsigned char)f(I[p], I[p]);
}

template <class F>
static void point_Op(Gfx* I, const Gfx* T, F f)
{
    size_t n = (size_t)I->width * I->height;
    if (I->pixels == T->pixels) point_Self(I->pixels, n, f);
    else point_Apart(I->pixels, T->pixels, n, f);
}

// Below this size every product of a pixel with k fits in an int, so k can
// be split into kh * 256 + kl with (t k) >> 8 = t kh + ((t kl) >> 8), and the
// sum done exactly in 16 bits, which vectorises far better than 32.
static const int kSmallK = 1 << 23;

static void add_Op(Gfx* I, const Gfx* T, int k)
{
    if (k >= kSmallK || k < -kSmallK) {
        point_Op(I, T, [k](int i, int t) {
            int v = i + (mul_Wrap(t, k) >> 8);
            return v > 255 ? 255 : v;
        });
        return;
    }
    unsigned short kl = (unsigned short)(k & 255);
    if (k >= 0) {
        // Past 255, t kh saturates the sum for every t but 0 either way.
        unsigned short kh = (unsigned short)((k >> 8) > 255 ? 255 : k >> 8);
        point_Op(I, T, [kh, kl](unsigned short i, unsigned short t) {
            unsigned short v = (unsigned short)(i + (unsigned short)(t * kh) + ((unsigned short)(t * kl) >> 8));
            return v > 255 ? 255 : v;
        });
    } else {
        // A negative k never lifts the sum above 255: only its low 8 bits count.
        unsigned short kh = (unsigned short)((k >> 8) & 255);
        point_Op(I, T, [kh, kl](unsigned short i, unsigned short t) {
            return (unsigned short)(i + (unsigned short)(t * kh) + ((unsigned short)(t * kl) >> 8));
        });
    }
}

static void fade_Op(Gfx* I, const Gfx* T, int k)
{
    point_Op(I, T, [k](int i, int t) { return t + (mul_Wrap(i - t, k) >> 8); });
}

static void fade_Masked_Op(Gfx* I, const Gfx* T, int k)
{
    point_Op(I, T, [k](int i, int t) { return t ? t + (mul_Wrap(i - t, k) >> 8) : i; });
}

// Pixel q of the image, or 0 past its end.
static inline int at(const unsigned char* I, long n, long q)
{
    return q < n ? I[q] : 0;
}

// Bump displacement: each pixel is lit by the texture at its position moved
// by k times the bump gradient; positions outside the image give no light.
// A displacement factor and an image size up to kSmallBump keep every
// position within an int, and the lookup goes without a branch: the noisy
// gradients of a bump picture make the inside test unpredictable.
static const int kSmallBump = 1 << 22;

// The bump pixel of one step is the left neighbour of the next: it stays in
// a register, which holds only while the bump image is not the one drawn into.
static void bump_Row(unsigned char* ip, const unsigned char* T, const unsigned char* b, int w, int h, int y, int k,
                     int first)
{
    long row = (long)y * w;
    const unsigned char* above = b + row - w;
    int left = b[row + first - 1];
    for (int x = first; x < w; x++) {
        int here = b[row + x];
        int u = x + k * (left - here);
        int v = y + k * (above[x] - here);
        long inside = ((unsigned)u < (unsigned)w) & ((unsigned)v < (unsigned)h);
        int c = T[((long)v * w + u) & -inside] & (int)-inside;
        ip[row + x] = (unsigned char)((ip[row + x] * c) >> 8);
        left = here;
    }
}

#ifdef __SSE2__
// Eight pixels at a time for the common case of a small displacement factor
// (|k| <= 128, so k times a bump difference fits 16 bits) on an image under
// 32768 pixels a side, with a texture and a bump image apart from the image
// drawn into: positions and inside tests in vector lanes, the eight texture
// lookups one by one. Returns the first column it left to the scalar row.
static int bump_Row_Vector(unsigned char* ip, const unsigned char* T, const unsigned char* b, int w, int h, int y,
                           int k)
{
    long row = (long)y * w;
    const __m128i zero = _mm_setzero_si128(), K = _mm_set1_epi16((short)k), W = _mm_set1_epi16((short)w);
    const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i v_low = _mm_set1_epi16((short)(-y - 1)), v_high = _mm_set1_epi16((short)(h - y));
    alignas(16) int32_t at_uv[8];
    alignas(16) unsigned char light[16];
    int x = 1;
    for (; x + 8 <= w; x += 8) {
        long p = row + x;
        __m128i here = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(b + p)), zero);
        __m128i left = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(b + p - 1)), zero);
        __m128i above = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(b + p - w)), zero);
        __m128i du = _mm_mullo_epi16(_mm_sub_epi16(left, here), K);
        __m128i dv = _mm_mullo_epi16(_mm_sub_epi16(above, here), K);
        __m128i xs = _mm_add_epi16(_mm_set1_epi16((short)x), lanes);
        // 0 <= x + du < w and 0 <= y + dv < h.
        __m128i inside = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi16(du, _mm_sub_epi16(_mm_set1_epi16(-1), xs)),
                          _mm_cmpgt_epi16(_mm_sub_epi16(W, xs), du)),
            _mm_and_si128(_mm_cmpgt_epi16(dv, v_low), _mm_cmpgt_epi16(v_high, dv)));
        // p + du + dv * w in 32 bits, 0 outside.
        __m128i dvw_lo = _mm_mullo_epi16(dv, W), dvw_hi = _mm_mulhi_epi16(dv, W);
        __m128i base = _mm_set1_epi32((int)p);
        __m128i du_lo = _mm_srai_epi32(_mm_unpacklo_epi16(du, du), 16);
        __m128i du_hi = _mm_srai_epi32(_mm_unpackhi_epi16(du, du), 16);
        __m128i idx_lo = _mm_add_epi32(_mm_add_epi32(base, _mm_unpacklo_epi16(dvw_lo, dvw_hi)), du_lo);
        __m128i idx_hi = _mm_add_epi32(_mm_add_epi32(base, _mm_unpackhi_epi16(dvw_lo, dvw_hi)), du_hi);
        idx_lo = _mm_add_epi32(idx_lo, _mm_setr_epi32(0, 1, 2, 3));
        idx_hi = _mm_add_epi32(idx_hi, _mm_setr_epi32(4, 5, 6, 7));
        _mm_store_si128((__m128i*)at_uv, _mm_and_si128(idx_lo, _mm_unpacklo_epi16(inside, inside)));
        _mm_store_si128((__m128i*)(at_uv + 4), _mm_and_si128(idx_hi, _mm_unpackhi_epi16(inside, inside)));
        for (int j = 0; j < 8; j++) light[j] = T[at_uv[j]];
        __m128i c = _mm_and_si128(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)light), zero), inside);
        __m128i i = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(ip + p)), zero);
        __m128i lit = _mm_srli_epi16(_mm_mullo_epi16(i, c), 8);
        _mm_storel_epi64((__m128i*)(ip + p), _mm_packus_epi16(lit, zero));
    }
    return x;
}
#endif

static void bump_Row_Wide(unsigned char* ip, const unsigned char* T, const unsigned char* b, int w, int h, int y, int k)
{
    for (int x = 1; x < w; x++) {
        long p = (long)y * w + x;
        long long u = x + (long long)k * (b[p - 1] - b[p]);
        long long v = y + (long long)k * (b[p - w] - b[p]);
        int c = (u >= 0 && u < w && v >= 0 && v < h) ? T[v * w + u] : 0;
        ip[p] = (unsigned char)((ip[p] * c) >> 8);
    }
}

static void bump_Op(Gfx* I, const Gfx* T, const Gfx* B, int k)
{
    int w = I->width, h = I->height;
    if (w < 1 || h < 1) return;
    long n = (long)w * h;
    unsigned char* ip = I->pixels;
    bool small = k <= kSmallBump && k >= -kSmallBump && w <= kSmallBump && h <= kSmallBump && B->pixels != ip;
    for (int y = 1; y < h; y++) {
        int first = 1;
#ifdef __SSE2__
        if (small && k <= 128 && k >= -128 && w < 32768 && h < 32768 && T->pixels != ip)
            first = bump_Row_Vector(ip, T->pixels, B->pixels, w, h, y, k);
#endif
        if (small) bump_Row(ip, T->pixels, B->pixels, w, h, y, k, first);
        else bump_Row_Wide(ip, T->pixels, B->pixels, w, h, y, k);
        ip[(long)y * w] = (unsigned char)at(ip, n, (long)y * w + 1);
    }
    if (h > 1) memcpy(ip, ip + w, w);
    else memset(ip, 0, w);
}

// One smoothing step: positions p, p + 1, p + 2 in turn, each the sum of its
// neighbours at distances a and b on both sides, over 4. Later positions
// read the earlier ones' new values. The fast passes below compute exactly
// what a run of these steps computes; images too small for them take it as is.
static inline void smooth_Updates(unsigned char* I, long n, long from, long to, long a, long b)
{
    for (long q = from; q < to; q++)
        I[q] = (unsigned char)((I[q - a] + at(I, n, q + a) + at(I, n, q + b) + I[q - b]) >> 2);
}

static inline void smooth_Step(unsigned char* I, long n, long p, long a, long b)
{
    smooth_Updates(I, n, p, p + 3, a, b);
}

// The last two updates of the step at p: positions p + 1 and p + 2.
static inline void smooth_Tail(unsigned char* I, long n, long p, long a, long b)
{
    smooth_Updates(I, n, p + 1, p + 3, a, b);
}

// dst[j] = (r0[j] + r1[j] + r2[j] + r3[j]) >> 2 for j < count.
static void mean_Row(unsigned char* __restrict dst, const unsigned char* r0, const unsigned char* r1,
                     const unsigned char* r2, const unsigned char* r3, long count)
{
    long j = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; j + 16 <= count; j += 16) {
        __m128i a = _mm_loadu_si128((const __m128i*)(r0 + j)), b = _mm_loadu_si128((const __m128i*)(r1 + j));
        __m128i c = _mm_loadu_si128((const __m128i*)(r2 + j)), d = _mm_loadu_si128((const __m128i*)(r3 + j));
        __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                                   _mm_add_epi16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)));
        __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                                   _mm_add_epi16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
        _mm_storeu_si128((__m128i*)(dst + j), _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2)));
    }
#endif
    for (; j < count; j++) dst[j] = (unsigned char)((r0[j] + r1[j] + r2[j] + r3[j]) >> 2);
}

// One top-to-bottom pass over columns first .. first + count - 1, rows from
// `top` while the row lies before `end`: each pixel the mean of the two
// above (already new) and the two below. Reads past the image give 0.
static void column_Pass(unsigned char* I, long w, long n, long first, long count, long top, long end)
{
    for (long o = top * w; o < end; o += w) {
        unsigned char* row = I + o + first;
        if (o + 2 * w + first + count <= n) mean_Row(row, row - 2 * w, row - w, row + w, row + 2 * w, count);
        else
            for (long j = 0; j < count; j++) {
                long q = o + first + j;
                row[j] = (unsigned char)((I[q - 2 * w] + I[q - w] + at(I, n, q + w) + at(I, n, q + 2 * w)) >> 2);
            }
    }
}

// The steps of one column touch three neighbouring columns, each reading
// only its own column, so they are three independent column passes. Columns
// from 2 on get 3k of them; columns 0 and 1 get k and 2k, and the rest they
// receive as the two positions past a row's end, one row further down.
static void smooth_Vertical(Gfx* I, int k)
{
    long w = I->width, h = I->height, n = w * h, end = w * (h - 2);
    unsigned char* p = I->pixels;
    if (w < 3) {
        for (long c = 0; c < w; c++)
            for (int pass = 0; pass < k; pass++)
                for (long o = 2 * w; o < end; o += w) smooth_Step(p, n, c + o, w, 2 * w);
        return;
    }
    for (long pass = 0; pass < 3L * k; pass++) column_Pass(p, w, n, 2, w - 2, 2, end);
    for (long pass = 0; pass < k; pass++) column_Pass(p, w, n, 0, 1, 2, end);
    for (long pass = 0; pass < 2L * k; pass++) column_Pass(p, w, n, 1, 1, 2, end);
    for (long pass = 0; pass < 2L * k; pass++) column_Pass(p, w, n, 0, 1, 3, end + w);
    for (long pass = 0; pass < k; pass++) column_Pass(p, w, n, 1, 1, 3, end + w);
}

// The horizontal and two-dimensional passes are one chain of steps along a
// row: the step at x gives position x its last value c[x], x + 1 its second
// b[x + 1] and x + 2 its first a[x + 2]. Nesting shifts, ((s >> 2) + t) >> 2
// equals (s + 4 t) >> 4 for integers, so b and a fold into the next last
// value, and only c runs from step to step: in registers, without storing
// and reloading the values in between. "o" below are the values at the
// start of the pass, still in the image ahead of the chain.

// Horizontal (neighbours at 1 and 2): c[x + 1] = (21 c[x] + 17 c[x - 1] +
// o[x + 2] + 21 o[x + 3] + 4 o[x + 4]) >> 6. Steps x = 2 .. w - 3 of the row at r.
static void row_Horizontal(unsigned char* I, long n, long r, long w)
{
    unsigned char* row = I + r;
    long last = w - 3;
    int c1 = row[1];
    int c0 = (row[0] + row[1] + row[3] + row[4]) >> 2;
    row[2] = (unsigned char)c0;
    long x = 2;
    // Reads reach x + 4, the next row's second pixel: past the image in the last row.
    long safe = r + w + 2 <= n ? last : last - 2;
    for (; x < safe; x++) {
        int c = (21 * c0 + 17 * c1 + row[x + 2] + 21 * row[x + 3] + 4 * row[x + 4]) >> 6;
        row[x + 1] = (unsigned char)c;
        c1 = c0;
        c0 = c;
    }
    for (; x < last; x++) {
        long q = r + x;
        int c = (21 * c0 + 17 * c1 + at(I, n, q + 2) + 21 * at(I, n, q + 3) + 4 * at(I, n, q + 4)) >> 6;
        row[x + 1] = (unsigned char)c;
        c1 = c0;
        c0 = c;
    }
    smooth_Tail(I, n, r + last, 1, 2);
}

static void smooth_Horizontal(Gfx* I, int k)
{
    long w = I->width, n = w * I->height;
    if (w < 1) return;
    for (long r = 0; r < n; r += w)
        for (int pass = 0; pass < k; pass++) {
            if (w < 8)
                for (long x = 2; x <= w - 3; x++) smooth_Step(I->pixels, n, r + x, 1, 2);
            else row_Horizontal(I->pixels, n, r, w);
        }
}

// Two-dimensional (neighbours at 1 and the rows above and below, whose sums
// u stay fixed during the row's pass): c[x + 1] = (17 c[x] + o[x + 2] +
// 17 u[x + 1] + 4 o[x + 3] + 4 u[x + 2]) >> 6. Steps x = 1 .. w - 2 of the
// row at r; the last one reaches the next row's first pixel.
static void row_Both(unsigned char* I, long n, long r, long w)
{
    unsigned char* row = I + r;
    long last = w - 2;
    // Rows r - w and r + w hold every u this loop reads (x <= w - 1).
    auto u = [&](long x) { return row[x - w] + row[x + w]; };
    int c0 = (row[0] + row[2] + u(1)) >> 2;
    row[1] = (unsigned char)c0;
    for (long x = 1; x < last; x++) {
        int c = (17 * c0 + row[x + 2] + 17 * u(x + 1) + 4 * row[x + 3] + 4 * u(x + 2)) >> 6;
        row[x + 1] = (unsigned char)c;
        c0 = c;
    }
    smooth_Tail(I, n, r + last, 1, w);
}

static void smooth_Both(Gfx* I, int k)
{
    long w = I->width, n = w * I->height, end = w * (I->height - 1);
    if (w < 1) return;
    for (long r = w; r < end; r += w)
        for (int pass = 0; pass < k; pass++) {
            if (w < 8)
                for (long x = 1; x <= w - 2; x++) smooth_Step(I->pixels, n, r + x, 1, w);
            else row_Both(I->pixels, n, r, w);
        }
}

// Operations on the image of " in=" alone.
Gfx* Mixer::filter(int o, int w, int h)
{
    Gfx* I = plg_Pull(this, in, w, h);
    size_t n = (size_t)w * h;
    if (o == 7) {
        memset(I->pixels, 0, n);
        return I;
    }
    if (o == 12) {
        point_Self(I->pixels, n, [](int i, int) { return 255 - i; });
        return I;
    }
    int k = plg_Int(plg_Value(Int));
    // k passes over the image: a scene can ask for billions, so they count
    // against the frame's pixels like k more requests of this size.
    if (k > 0) plg_CountPixels(this, (long long)k * (long long)n);
    if (o == 10) smooth_Vertical(I, k);
    if (o == 11) smooth_Horizontal(I, k);
    if (o == 21) smooth_Both(I, k);
    return I;
}

// Operations that draw the image of " tex=" into that of " in=", asked in
// this order (" bump=" after them) before the intensity.
Gfx* Mixer::combine(int o, int w, int h)
{
    Gfx* T = plg_Pull(this, tex, w, h);
    Gfx* I = plg_Pull(this, in, w, h);
    switch (o) {
    case 2: memmove(I->pixels, T->pixels, (size_t)w * h); break;
    case 3: add_Op(I, T, plg_Int(plg_Value(Int))); break;
    case 4: fade_Op(I, T, plg_Int(plg_Value(Int))); break;
    case 5: point_Op(I, T, [](int i, int t) { return t ? t : i; }); break;
    case 6: point_Op(I, T, [](int i, int t) { return (i * t) >> 8; }); break;
    case 8: {
        Gfx* B = plg_Pull(this, bump, w, h);
        bump_Op(I, T, B, plg_Int(plg_Value(Int)));
        break;
    }
    case 9: fade_Masked_Op(I, T, plg_Int(plg_Value(Int))); break;
    }
    return I;
}

Gfx* Mixer::Plug(int w, int h)
{
    int o = plg_Int(plg_Value(op));
    switch (o) {
    case 0: return plg_Pull(this, in, w, h);
    case 1: return plg_Pull(this, tex, w, h);
    case 7: case 10: case 11: case 12: case 21: return filter(o, w, h);
    case 2: case 3: case 4: case 5: case 6: case 8: case 9: return combine(o, w, h);
    default: return more(o, w, h);
    }
}
