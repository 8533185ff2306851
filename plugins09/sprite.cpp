// Sprite animations: the records, drawing and ani_Read. ani_Read centres
// each picture in a transparent square 1.5 times its larger side, so that
// turning it never cuts a corner, and keeps per key the position, angle and
// hide flag with the differences to the next key. A picture is loaded and
// squared once, whatever number of tracks name it, and its square is
// bounded like any image. Every size and count is checked before it is
// allocated; a failure part-way frees what was built.
// Reading files and PNG pictures is in sprite_load.cpp.
#include "sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "convert.h"
#include "fatal.h"

static const double PI = 3.14159265359;   // the value the turning arithmetic is tuned to

Sprite* spr_Init(int w, int h)
{
    if (w <= 0 || h <= 0) return NULL;
    Sprite* s = (Sprite*)malloc(sizeof(Sprite) + (size_t)h * sizeof(unsigned char*));
    if (!s) return NULL;
    s->pixels = (unsigned char*)calloc((size_t)w * h, 1);
    if (!s->pixels) {
        free(s);
        return NULL;
    }
    s->w = w;
    s->h = h;
    s->rows = (unsigned char**)(s + 1);
    for (int i = 0; i < h; i++) s->rows[i] = s->pixels + (size_t)i * w;
    return s;
}

void spr_Done(Sprite* s)
{
    if (!s) return;
    free(s->pixels);
    free(s);
}

// --- drawing ----------------------------------------------------------------

// The turned square's placement and its 16.16 source walk.
struct Turn {
    long long x0, y0, W, H;   // destination rectangle (64-bit: x and y may lie far outside)
    int dux, dvx;             // source step along a destination row
    int duy, dvy;             // source step from one destination row to the next
    int u, v;                 // source position at the rectangle's top-left
};

static long long abs_Int(double v)
{
    return std::llabs((long long)plg_Int(v));
}

static Turn turn_Square(int w, int h, float A, int x, int y)
{
    const float r = (float)(w * 0.7071067811865476);   // half the square's diagonal
    const double q = PI / 4;
    Turn t;
    // How far the turned square reaches beyond the unturned one, truncated.
    long long K = std::max(abs_Int(r * cos(A + q)), abs_Int(r * cos(A - q))) - w / 2;
    long long L = std::max(abs_Int(r * sin(A + q)), abs_Int(r * sin(A - q))) - h / 2;
    t.x0 = (long long)x - K;
    t.y0 = (long long)y - L;
    t.W = w + 2 * K;
    t.H = h + 2 * L;
    t.dux = plg_Int(65536 * cos(A));
    t.dvx = plg_Int(65536 * sin(-A));
    t.duy = plg_Int(65536 * cos(PI / 2 - A));
    t.dvy = plg_Int(65536 * sin(PI / 2 - A));
    // The centre's own half sizes are exact (w / 2.0): at angle 0 the source
    // walk starts on pixel (0, 0), whatever the square's parity.
    t.u = plg_Int(65536 * (w / 2.0 - r * cos(q - A))) - (int)K * t.dux - (int)L * t.duy;
    t.v = plg_Int(65536 * (h / 2.0 - r * sin(q - A))) - (int)K * t.dvx - (int)L * t.dvy;
    return t;
}

// Cuts the rectangle to the image, moving the source start with it. Computed
// at once rather than pixel by pixel, so a far-off position costs nothing.
static void clip_Turn(Turn& t, int iw, int ih)
{
    if (t.x0 < 0) {
        long long skip = -t.x0;
        t.W -= skip;
        t.x0 = 0;
        if (t.W > 0) {
            t.u += (int)skip * t.dux;
            t.v += (int)skip * t.dvx;
        }
    }
    if (t.y0 < 0) {
        long long skip = -t.y0;
        t.H -= skip;
        t.y0 = 0;
        if (t.H > 0) {
            t.u += (int)skip * t.duy;
            t.v += (int)skip * t.dvy;
        }
    }
    if (t.x0 + t.W > iw) t.W = iw - t.x0;
    if (t.y0 + t.H > ih) t.H = ih - t.y0;
}

void spr_Draw(Animation* anim, int index, float angle, int x, int y, Gfx* image)
{
    const Sprite* s = anim->tracks[index]->sprite;
    const float A = (float)(angle * 2 * PI / 256);
    if (!std::isfinite(A)) return;   // no direction to turn to
    Turn t = turn_Square(s->w, s->h, A, x, y);
    clip_Turn(t, image->w, image->h);
    if (t.W <= 0 || t.H <= 0) return;
    const unsigned w = (unsigned)s->w, h = (unsigned)s->h;
    unsigned char* row = image->pixels + t.y0 * image->w + t.x0;
    int u = t.u, v = t.v;
    for (long long j = 0; j < t.H; j++, row += image->w, u += t.duy, v += t.dvy) {
        int su = u, sv = v;
        for (long long i = 0; i < t.W; i++, su += t.dux, sv += t.dvx) {
            unsigned cu = (unsigned)(su >> 16), cv = (unsigned)(sv >> 16);
            if (cu < w && cv < h && s->rows[cv][cu]) row[i] = s->rows[cv][cu];
        }
    }
}

Gfx* ani_Draw(Animation* anim, int x, int y, float t, Gfx* image)
{
    const int keys = anim->keys;
    if (!(t <= keys - 0.01)) t = (float)(keys - 0.01);
    if (t < 0) t = 0;
    const int k = (int)t;
    const float f = t - (float)k;
    for (int i = 1; i < anim->count; i++) {
        const AniTrack* a = anim->tracks[i];
        if (a->hide[k]) continue;
        float angle = a->angle[k] + f * a->dangle[k];
        float px = a->x[k] + f * a->dx[k] + (float)x;
        float py = a->y[k] + f * a->dy[k] + (float)y;
        spr_Draw(anim, i, angle, plg_Int(px), plg_Int(py), image);
    }
    return image;
}

// --- loading ----------------------------------------------------------------

static bool read_U16(FILE* f, int* out)
{
    unsigned char b[2];
    if (fread(b, 1, 2, f) != 2) return false;
    *out = b[0] | b[1] << 8;
    return true;
}

// n little-endian IEEE floats.
static bool read_Floats(FILE* f, float* out, int n)
{
    for (int i = 0; i < n; i++) {
        unsigned char b[4];
        if (fread(b, 1, 4, f) != 4) return false;
        uint32_t bits = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
        memcpy(&out[i], &bits, 4);
    }
    return true;
}

// A d x d square of 0 pixels with the picture copied in, centred. The
// picture goes straight into the square it is drawn from: a work square
// between them would hold the same pixels.
static Sprite* centre_In_Square(const Sprite* pic, int d)
{
    Sprite* sq = spr_Init(d, d);
    if (!sq) return NULL;
    const int left = (d - pic->w) / 2, top = (d - pic->h) / 2;
    for (int j = 0; j < pic->h; j++) memcpy(sq->rows[top + j] + left, pic->rows[j], (size_t)pic->w);
    return sq;
}

// What reading a file builds besides the tracks: each picture's square once,
// by name, and the refusal of a picture too large to turn.
struct SquareBook {
    Animation* anim;
    Sprite* (*load)(const char* file);
    std::unordered_map<std::string, Sprite*> byName;
    char refusal[160];
};

static bool keep_Square(Animation* anim, Sprite* sq)
{
    Sprite** grown = (Sprite**)realloc(anim->squares, sizeof(Sprite*) * ((size_t)anim->squareCount + 1));
    if (!grown) return false;
    anim->squares = grown;
    anim->squares[anim->squareCount++] = sq;
    return true;
}

// The square of the picture in `file`, loaded and built at its first name.
static Sprite* square_Of(SquareBook& book, const char* file)
{
    auto found = book.byName.find(file);
    if (found != book.byName.end()) return found->second;
    Sprite* pic = book.load(file);
    if (!pic) return NULL;
    const long long m = pic->w > pic->h ? pic->w : pic->h, d = m + m / 2;
    Sprite* sq = NULL;
    if (d * d > SPR_MAX_SQUARE)
        snprintf(book.refusal, sizeof book.refusal,
                 "ani_Load(): sprite %s (%dx%d) too large to turn: its %lldx%lld square passes %ld pixels", file,
                 pic->w, pic->h, d, d, SPR_MAX_SQUARE);
    else
        sq = centre_In_Square(pic, (int)d);
    spr_Done(pic);
    if (sq && !keep_Square(book.anim, sq)) {
        spr_Done(sq);
        sq = NULL;
    }
    if (sq) book.byName[file] = sq;
    return sq;
}

static bool read_Keys(FILE* f, AniTrack* a, int keys)
{
    a->hide = (unsigned char*)malloc((size_t)keys);
    float** tables[] = {&a->x, &a->y, &a->angle, &a->dx, &a->dy, &a->dangle};
    for (int i = 0; i < 6; i++) *tables[i] = (float*)calloc((size_t)keys + (i < 3), sizeof(float));
    for (float** table : tables)
        if (!*table) return false;
    return a->hide && read_Floats(f, a->x, keys) && read_Floats(f, a->y, keys) && read_Floats(f, a->angle, keys) &&
           fread(a->hide, 1, (size_t)keys, f) == (size_t)keys;
}

static bool read_Track(FILE* f, AniTrack* a, int keys, SquareBook& book)
{
    char name[9], file[16];
    if (fread(name, 1, 9, f) != 9 || !memchr(name, 0, 9)) return false;
    if (!read_U16(f, &a->tag1) || !read_U16(f, &a->tag2)) return false;
    snprintf(file, sizeof file, "%s.png", name);
    a->sprite = square_Of(book, file);
    return a->sprite && read_Keys(f, a, keys);
}

// Every track of the file; false at the first that fails, with the refusal
// set when a picture was too large.
static bool read_Tracks(FILE* f, Animation* anim, Sprite* (*load)(const char*), char* refusal, size_t room)
{
    SquareBook book{anim, load, {}, ""};
    bool ok = true;
    for (int i = 1; ok && i < anim->count; i++) {
        anim->tracks[i] = (AniTrack*)calloc(1, sizeof(AniTrack));
        ok = anim->tracks[i] && read_Track(f, anim->tracks[i], anim->keys, book);
    }
    snprintf(refusal, room, "%s", book.refusal);
    return ok;
}

// dx[k] leads from key k to key k + 1; the last leads back to key 0.
static void fill_Differences(AniTrack* a, int keys)
{
    for (int k = 0; k < keys; k++) {
        int n = k + 1 < keys ? k + 1 : 0;
        a->dx[k] = a->x[n] - a->x[k];
        a->dy[k] = a->y[n] - a->y[k];
        a->dangle[k] = a->angle[n] - a->angle[k];
    }
}

// Bytes from the current position to the end of the stream; -1 when the
// stream cannot tell (then the reads alone find a short file).
static long bytes_Left(FILE* f)
{
    long at = ftell(f);
    if (at < 0 || fseek(f, 0, SEEK_END) != 0) return -1;
    long end = ftell(f);
    return fseek(f, at, SEEK_SET) == 0 ? end - at : -1;
}

Animation* ani_Read(FILE* f, Sprite* (*load)(const char* file))
{
    char skip[9];
    int keys, count;
    if (fread(skip, 1, 9, f) != 9 || !read_U16(f, &keys) || !read_U16(f, &count)) return NULL;
    if (keys == 0 || count == 0) return NULL;
    // A file too short for the records it announces is refused before its
    // tables are allocated.
    long left = bytes_Left(f);
    if (left >= 0 && (long long)(count - 1) * (13 + 13LL * keys) > left) return NULL;
    Animation* anim = (Animation*)calloc(1, sizeof(Animation));
    if (!anim) return NULL;
    anim->keys = keys;
    anim->count = count;
    anim->tracks = (AniTrack**)calloc((size_t)count, sizeof(AniTrack*));
    char refusal[160] = "";
    if (!anim->tracks || !read_Tracks(f, anim, load, refusal, sizeof refusal)) {
        ani_Done(anim);
        if (refusal[0]) plg_Fatal("%s", refusal);
        return NULL;
    }
    for (int i = 1; i < count; i++) fill_Differences(anim->tracks[i], keys);
    return anim;
}

void ani_Done(Animation* anim)
{
    if (!anim) return;
    for (int i = 1; anim->tracks && i < anim->count; i++) {
        AniTrack* a = anim->tracks[i];
        if (!a) continue;
        void* tables[] = {a->hide, a->x, a->y, a->angle, a->dx, a->dy, a->dangle};
        for (void* p : tables) free(p);
        spr_Done(a->work);
        free(a);
    }
    for (int i = 0; i < anim->squareCount; i++) spr_Done(anim->squares[i]);
    free(anim->squares);
    free(anim->tracks);
    free(anim);
}
