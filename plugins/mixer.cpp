// Mixer: the compositing plug-in. Every operation works in place on the image
// of " in=" (operation 1 returns the image of " tex=" untouched). Pixel sums
// wrap to their low 8 bits except where an operation clamps; products with the
// intensity wrap as 32-bit ints do. Smoothing reads past the image's last
// pixel (the last steps of a pass) as 0.
#include "mixer.h"

#include <cstring>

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
static void bump_Op(Gfx* I, const Gfx* T, const Gfx* B, int k)
{
    int w = I->width, h = I->height;
    if (w < 1 || h < 1) return;
    long n = (long)w * h;
    unsigned char* ip = I->pixels;
    const unsigned char* b = B->pixels;
    for (int y = 1; y < h; y++) {
        for (int x = 1; x < w; x++) {
            long p = (long)y * w + x;
            long long u = x + (long long)k * (b[p - 1] - b[p]);
            long long v = y + (long long)k * (b[p - w] - b[p]);
            int c = (u >= 0 && u < w && v >= 0 && v < h) ? T->pixels[v * w + u] : 0;
            ip[p] = (unsigned char)((ip[p] * c) >> 8);
        }
        ip[(long)y * w] = (unsigned char)at(ip, n, (long)y * w + 1);
    }
    if (h > 1) memcpy(ip, ip + w, w);
    else memset(ip, 0, w);
}

// One smoothing step: positions p, p + 1, p + 2 in turn, each the sum of its
// neighbours at distances a and b on both sides, over 4. Later positions
// read the earlier ones' new values.
static inline void smooth_Step(unsigned char* I, long n, long p, long a, long b)
{
    for (long q = p; q < p + 3; q++)
        I[q] = (unsigned char)((I[q - a] + at(I, n, q + a) + at(I, n, q + b) + I[q - b]) >> 2);
}

static void smooth_Vertical(Gfx* I, int k)
{
    long w = I->width, n = w * I->height, end = w * (I->height - 2);
    for (long c = 0; c < w; c++)
        for (int pass = 0; pass < k; pass++)
            for (long o = 2 * w; o < end; o += w) smooth_Step(I->pixels, n, c + o, w, 2 * w);
}

static void smooth_Horizontal(Gfx* I, int k)
{
    long w = I->width, n = w * I->height;
    if (w < 1) return;
    for (long r = 0; r < n; r += w)
        for (int pass = 0; pass < k; pass++)
            for (long x = 2; x <= w - 3; x++) smooth_Step(I->pixels, n, r + x, 1, 2);
}

static void smooth_Both(Gfx* I, int k)
{
    long w = I->width, n = w * I->height, end = w * (I->height - 1);
    if (w < 1) return;
    for (long r = w; r < end; r += w)
        for (int pass = 0; pass < k; pass++)
            for (long x = 1; x <= w - 2; x++) smooth_Step(I->pixels, n, r + x, 1, w);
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
