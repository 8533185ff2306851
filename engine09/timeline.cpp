// The show's timeline. Scene changes fade the palette: seven frames down in
// steps of 10, the change at the bottom, seven frames back up; the fade's
// length is counted in frames, not in time. The music moves the show on at
// fixed byte positions while the scene it expects is on screen.
#include "timeline.h"

#include <cmath>
#include <cstring>

#include "morvek.h"

ShowGlue show_Glue = {};
double plg_Freqs[256] = {};

const ShowScene show_Scenes[show_SceneCount] = {
    {"02", "scene02.plg", '1', 0.8},    {"../03", "scene03.plg", '2', 0.8}, {"../06", "scene06.plg", '3', 1.0},
    {"../07", "scene07.plg", '4', 0.8}, {"../08", "scene08.plg", '5', 0.8}, {"../09", "scene09.plg", '6', 1.0},
    {"../10", "scene10.plg", '7', 0.8}, {"../11", "scene11.plg", '8', 1.0}, {"../13", "scene13.plg", '9', 1.0},
    {"../14", "scene14.plg", '0', 0.8}, {"../17", "scene17.plg", 'T', 0.8},
};

static const int kEscape = 27;
static const int kEndPosition = 17000000;
static const int kMiddleRow = 230;   // the title opens between rows 229 and 230
static const int kWipeStart = 460;

// While this scene is on screen and the music has passed the position, the
// show moves on to the next one.
static const struct {
    int position;
    int from, to;
} kMusicTable[] = {
    {2982544, '1', '2'},  {4264168, '2', '3'},  {5450070, '3', '4'},  {6810684, '4', '5'},
    {8327916, '5', '6'},  {9719988, '6', '7'},  {10962404, '7', '8'}, {12392536, '8', '9'},
    {13515318, '9', '0'}, {14445396, '0', 'T'},
};

// Copies the picture into the frame, darkening the upper rows above limit
// `a` and the lower rows below limit `b` by their distance to it.
static void wipe_Copy(Gfx* picture, Gfx* frame, int a, int b)
{
    int w = picture->w < frame->w ? picture->w : frame->w;
    int h = picture->h < frame->h ? picture->h : frame->h;
    for (int r = 0; r < h; r++) {
        const unsigned char* src = picture->pixels + (size_t)r * picture->w;
        unsigned char* dst = frame->pixels + (size_t)r * frame->w;
        int dark = 0;
        if (r < kMiddleRow && r < a) dark = a - r;
        if (r >= kMiddleRow && r > b) dark = r - b;
        if (dark > 255) dark = 255;
        for (int x = 0; x < w; x++) dst[x] = (unsigned char)(src[x] > dark ? src[x] - dark : 0);
    }
}

static void start_Clock(double freq)
{
    plg_Time = (double)plg_Clock();
    plg_Freq = freq;
}

void title_Show(int mode, Gfx* picture, Gfx* frame, GfxPal* palette)
{
    start_Clock(1.0);
    int a = mode ? kWipeStart : 0, b = mode ? 0 : kWipeStart;
    int setpal = mode;
    do {
        wipe_Copy(picture, frame, a, b);
        int moved = (int)std::trunc(50 * plg_ShowTime());
        a = mode ? kWipeStart - moved : moved;
        b = mode ? moved : kWipeStart - moved;
        show_Glue.blit(frame, palette, setpal, 0);
        setpal = 0;
    } while (mode ? a > 0 : b > 0);
    if (!mode) return;
    start_Clock(1.0);
    while (plg_ShowTime() < 4.0) show_Glue.sleep(1);
    start_Clock(1.0);
    int shade;
    do {
        shade = -(int)std::trunc(20 * plg_ShowTime());
        show_Glue.blit(frame, palette, 1, shade);
    } while (shade > -64);
}

void show_Intro(Gfx* frame, GfxPal* palette)
{
    start_Clock(1.0);
    double t;
    while ((t = plg_ShowTime()) < 10.0) {
        memset(frame->pixels, 0, (size_t)frame->w * frame->h);
        show_Glue.render((float)(t * 10));
        show_Glue.blit(frame, palette, 0, 0);
    }
}

// The scene the music asks for instead of the key `k`, or `k`.
static int music_Key(int pos, int current, int target, int k)
{
    for (const auto& row : kMusicTable)
        if (pos > row.position && current == row.from && target != row.to) k = row.to;
    return k;
}

ShowReport show_Run(Gfx* frame, Gfx* end_picture, GfxPal* end_palette)
{
    int current = '1', target = '1', last = 0, switching = 0;
    PlugIn* out = plg_Outputs[current];
    plg_Shade = 0;
    start_Clock(plg_Freqs[current]);
    const clock_t began = plg_Clock();
    out->Plug(256, 256);
    plg_Time = (double)plg_Clock();
    ShowReport report = {0, 0};
    for (;;) {
        if (switching) {
            if (plg_Shade > -64) plg_Shade -= 10;
        } else if (plg_Shade < 0) {
            plg_Shade += 10;
            if (plg_Shade > 0) plg_Shade = 0;
        }
        out->Plug(256, 256);
        report.frames++;
        plg_KeyMap[last] = 0;
        last = 0;
        if (switching && plg_Shade < -63) {
            current = target;
            out = plg_Outputs[current];
            switching = 0;
            plg_Shade = -64;
            start_Clock(plg_Freqs[current]);
        }
        int k = show_Glue.kbhit();
        if (k == kEscape) break;
        int pos = show_Glue.position();
        k = music_Key(pos, current, target, k);
        if (pos > kEndPosition) {
            report.seconds = (plg_Clock() - began) * 0.001;
            title_Show(0, end_picture, frame, end_palette);
            return report;
        }
        if (k == 0) continue;
        last = k & 255;
        plg_KeyMap[last] = 1;
        if (last == current || !plg_Outputs[last]) continue;
        switching = 1;
        plg_Shade = 0;
        target = last;
    }
    report.seconds = (plg_Clock() - began) * 0.001;
    return report;
}
