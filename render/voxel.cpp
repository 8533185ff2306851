// Voxel landscape: midpoint-displacement height map with smoothing and a
// slope shade map, rendered front to back. Each column remembers the topmost
// row drawn so far (lasty) and the previous slice's shade (lastc), so every
// ground pixel is written once per frame, its shade interpolated between
// slices. The column arrays grow with the widest image drawn.
#include "voxel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "convert.h"
#include "fatal.h"

unsigned char HMap[256 * 256];
unsigned char CMap[256 * 256];

static int* lasty;        // per column: topmost row drawn so far this frame
static int* lastc;        // per column: previous slice's shade (8.16), -1 for none
static int columns;       // entries in lasty and lastc

static const float kQuarterPi = 0.7853982f;

static inline int cell(int x, int y)
{
    return (y & 255) * 256 + (x & 255);
}

static int clamp_Byte(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Map value at a 16.16 position, times 65536, interpolated between the four
// cells around it; the map wraps in both directions.
static inline int bilinear(const unsigned char* m, uint32_t x, uint32_t y)
{
    int xi = (x >> 16) & 255, fx = (x >> 8) & 255;
    int yi = (y >> 16) & 255, fy = (y >> 8) & 255;
    int xn = (xi + 1) & 255, yn = (yi + 1) & 255;
    const unsigned char* r0 = m + yi * 256;
    const unsigned char* r1 = m + yn * 256;
    int top = r0[xi] * 256 + (r0[xn] - r0[xi]) * fx;
    int bottom = r1[xi] * 256 + (r1[xn] - r1[xi]) * fx;
    return top * 256 + (bottom - top) * fy;
}

// Displaces a midpoint by one rand() draw in -R2 .. R - 1 - R2.
static unsigned char displace(int mid, int range)
{
    return (unsigned char)clamp_Byte(mid + (rand() % range) - (range >> 1));
}

static void subdivide(int step)
{
    int half = step / 2, range = step * 8 + 20;
    for (int y = 0; y < 256; y += step)
        for (int x = 0; x < 256; x += step) {
            int a = HMap[cell(x, y)], b = HMap[cell(x + step, y)];
            int c = HMap[cell(x, y + step)], d = HMap[cell(x + step, y + step)];
            HMap[cell(x + half, y)] = displace((a + b) >> 1, range);
            HMap[cell(x + half, y + half)] = displace((a + b + c + d) >> 2, range);
            HMap[cell(x, y + half)] = displace((a + c) >> 1, range);
        }
}

// In place: cells visited earlier in the pass feed their new values forward.
static void smooth()
{
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            HMap[cell(x, y)] = (unsigned char)((HMap[cell(x, y + 1)] + HMap[cell(x + 1, y)] +
                                                HMap[cell(x, y - 1)] + HMap[cell(x - 1, y)]) >> 2);
}

void voxel_Prepare()
{
    HMap[0] = 128;
    for (int step = 256; step >= 2; step /= 2) subdivide(step);
    for (int pass = 0; pass < 3; pass++) smooth();
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            CMap[cell(x, y)] = (unsigned char)clamp_Byte((HMap[cell(x + 1, y + 1)] - HMap[cell(x, y)]) * 4 + 128);
}

// Makes room for w columns; new columns start the frame empty.
static void fit_Columns(int w, int h)
{
    if (w <= columns) return;
    int* y = (int*)plg_Alloc(sizeof(int) * (size_t)w);
    int* c = (int*)plg_Alloc(sizeof(int) * (size_t)w);
    for (int i = 0; i < w; i++) {
        y[i] = i < columns ? lasty[i] : h;
        c[i] = i < columns ? lastc[i] : -1;
    }
    free(lasty);
    free(lastc);
    lasty = y;
    lastc = c;
    columns = w;
}

// Draws rows from the column's current top up to (not including) sy, the
// shade running from the previous slice's `from` (-1 for none) towards c.
static void draw_Span(unsigned char* pixels, int w, int h, int i, int sy, int from, int c, int b)
{
    if (from == -1) from = c;
    int top = lasty[i];
    int cc = from;
    // The rows between usually fit an int, and a 32-bit division is the cheaper one.
    int64_t rows = (int64_t)top - sy;
    int dc = rows <= INT32_MAX ? (c - cc) / (int)rows : (int)((int64_t)(c - cc) / rows);
    if (top > h - 1) {
        cc += dc * (top - (h - 1));
        top = h - 1;
    }
    if (sy < 0) sy = 0;
    unsigned char* p = pixels + (size_t)top * w + i;
    for (int row = top; row > sy; row--, p -= w) {
        *p = (unsigned char)(((unsigned)b + (unsigned)(cc >> 18) * 4) >> 1);
        cc += dc;
    }
    lasty[i] = sy;
}

static inline int screen_Row(int height, int cam, int scale, int h)
{
    return (int)((((int64_t)height - cam) * scale) >> 11) + h / 2;
}

void voxel_Line(int x0, int y0, int x1, int y1, int cam, int scale, int, int, int b, Gfx* screen)
{
    int w = screen->width, h = screen->height;
    if (w <= 0 || h <= 0) return;
    fit_Columns(w, h);
    int dx = (int)(((int64_t)x1 - x0) / w);
    int dy = (int)(((int64_t)y1 - y0) / w);
    uint32_t px = (uint32_t)x0, py = (uint32_t)y0;
    for (int i = 0; i < w; i++, px += (uint32_t)dx, py += (uint32_t)dy) {
        int c = bilinear(CMap, px, py);
        int sy = screen_Row(bilinear(HMap, px, py) >> 16, cam, scale, h);
        if (sy < lasty[i]) draw_Span(screen->pixels, w, h, i, sy, lastc[i], c, b);
        lastc[i] = c;
    }
}

// A slice's map segment: start and per-column step, 16.16.
struct Slice {
    uint32_t x, y, dx, dy;
    uint32_t x_at(int i) const { return x + (uint32_t)i * dx; }
    uint32_t y_at(int i) const { return y + (uint32_t)i * dy; }
};

static Slice slice_Of(int x0, int y0, int x1, int y1, int w)
{
    return {(uint32_t)x0, (uint32_t)y0, (uint32_t)(int)(((int64_t)x1 - x0) / w), (uint32_t)(int)(((int64_t)y1 - y0) / w)};
}

// voxel_Line within a frame, where the previous slice (`before`, null for
// the first) is known: a column's shade matters only where the column draws,
// so the two shades of a span are fetched there instead of one per column
// and slice; lastc is filled once, after the frame's last slice.
// `lowest` is the smallest height on the map: no point of the slice shows
// above its row, so a column that already reaches that high is passed by.
static void frame_Line(const Slice& s, const Slice* before, int cam, int scale, int b, int lowest, Gfx* screen)
{
    int w = screen->width, h = screen->height;
    int top_row = screen_Row(lowest, cam, scale, h);
    for (int i = 0; i < w; i++) {
        if (lasty[i] <= top_row) continue;
        uint32_t px = s.x_at(i), py = s.y_at(i);
        int sy = screen_Row(bilinear(HMap, px, py) >> 16, cam, scale, h);
        if (sy >= lasty[i]) continue;
        int from = before ? bilinear(CMap, before->x_at(i), before->y_at(i)) : -1;
        draw_Span(screen->pixels, w, h, i, sy, from, bilinear(CMap, px, py), b);
    }
}

void voxel_Begin(Gfx* screen)
{
    int w = screen->width, h = screen->height;
    if (w <= 0 || h <= 0) return;
    fit_Columns(w, h);
    for (int i = 0; i < w; i++) {
        lasty[i] = h;
        lastc[i] = -1;
    }
}

Gfx* run_Voxel(float x, float y, float a, float r, float g, float b, Gfx* screen)
{
    int w = screen->width, h = screen->height;
    if (w <= 0 || h <= 0) return screen;
    voxel_Begin(screen);
    int X = plg_Int(x * 65536), Y = plg_Int(y * 65536);
    int cam = (bilinear(HMap, (uint32_t)X, (uint32_t)Y) >> 16) - 30;
    float left = a - kQuarterPi, right = a + kQuarterPi;
    double lc = cos((double)left), ls = sin((double)left), rc = cos((double)right), rs = sin((double)right);
    (void)r;
    (void)g;
    int ib = plg_Int(b);
    int lowest = *std::min_element(HMap, HMap + sizeof HMap);
    Slice previous{};
    bool first = true;
    for (int d = 0; d < h / 2; d += (d >> 6) + 1) {
        double dist = d * 65536.0;
        int x0 = plg_Int(X + lc * dist), y0 = plg_Int(Y + ls * dist);
        int x1 = plg_Int(X + rc * dist), y1 = plg_Int(Y + rs * dist);
        int scale = (int)(((int64_t)(h / 2) * 256) / (d + 1));
        Slice s = slice_Of(x0, y0, x1, y1, w);
        frame_Line(s, first ? nullptr : &previous, cam, scale, ib, lowest, screen);
        previous = s;
        first = false;
    }
    for (int i = 0; i < w; i++) lastc[i] = first ? -1 : bilinear(CMap, previous.x_at(i), previous.y_at(i));
    return screen;
}
