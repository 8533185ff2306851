// morvek09-w32: plays Vendriluk. Start-up opens the music, the intro scene,
// the pictures and palettes and compiles the eleven scenes inside their own
// folders, before the console opens; then come the title, the ten-second
// 3DS intro and the scenes (timeline.h), and at the end the frame rate.
// Every start-up file is checked here, so the show never runs on a missing
// one.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "crtdll.h"
#include "fatal.h"
#include "gfx.h"
#include "keymap.h"
#include "morvek.h"
#include "musicapi.h"
#include "pal.h"
#include "s3d.h"
#include "timeline.h"
#include "video.h"

static const int kTexture = 256;   // the intro scene's textures are 256 x 256

// The music and the console: what a fatal exit closes before its message.
static void shut_Down()
{
    MUSIC_done();
    video_Done();
}

[[noreturn]] static void missing(const char* name)
{
    plg_Quit(" Error: file '%s' not found !\n", name);
}

static Gfx* load_Picture(const char* name)
{
    Gfx* g = gfx_Load(name);
    if (!g) missing(name);
    return g;
}

// The renderer reads its textures as 256 x 256 bytes, whatever they hold.
static Gfx* load_Texture(const char* name)
{
    Gfx* g = load_Picture(name);
    if (g->w != kTexture || g->h != kTexture)
        plg_Quit(" Error: picture '%s' is not %d x %d !\n", name, kTexture, kTexture);
    return g;
}

static void compile_Scenes()
{
    for (const ShowScene& scene : show_Scenes) {
        printf(" -> plg_Compile(%s);\n", scene.file);
        fflush(stdout);
        _chdir(scene.folder);
        plg_BindScene(scene.key, scene.file);
        plg_Freqs[scene.key] = scene.speed;
        plg_Outputs[scene.key]->Plug(0, 0);
    }
    _chdir("..");
}

static void render_Intro(float frame)
{
    s3d_Render(0, frame);
}

static int blit(Gfx* image, GfxPal* palette, int setpal, int shade)
{
    return video_Blit(image, palette, setpal, shade);
}

// What start-up loads and the show uses until its end.
struct StartFiles {
    Gfx* textures[3];   // tb, tm, tf
    Gfx* frame;         // the 640 x 480 frame buffer the title and intro draw into
    Gfx* title;
    Gfx* end;
    GfxPal* intro_palette;
    GfxPal* title_palette;
    GfxPal* end_palette;
};

static StartFiles load_StartFiles()
{
    StartFiles f;
    f.textures[0] = load_Texture("01/tb.png");
    f.textures[1] = load_Texture("01/tm.png");
    f.textures[2] = load_Texture("01/tf.png");
    f.frame = gfx_Init(640, 480);
    // The scene's first three materials take tb, tf and tm, in this order.
    s3d_Init(0, "01/lepo1.3ds", f.textures[0]->pixels, f.textures[2]->pixels, f.textures[1]->pixels,
             f.frame->pixels);
    if (!s3d_Scenes[0]) missing("01/lepo1.3ds");
    f.intro_palette = pal_Load("01/lepo1.pal");
    f.title = load_Picture("01/vendril.png");
    f.title_palette = pal_Load("01/vendril.pal");
    f.end = load_Picture("17/titbkg.png");
    f.end_palette = pal_Load("17/my.pal");
    return f;
}

// The title, a black frame that leaves the intro palette loaded at full
// brightness, the music's start, the intro and the scenes.
static ShowReport play(const StartFiles& f)
{
    show_Glue = {blit, video_Kbhit, MUSIC_getPosition, render_Intro, _sleep};
    video_Init(640, 480);
    title_Show(1, f.title, f.frame, f.title_palette);
    memset(f.frame->pixels, 0, (size_t)f.frame->w * f.frame->h);
    video_Blit(f.frame, f.intro_palette, 1, -63);
    video_Blit(f.frame, f.intro_palette, 1, 0);
    MUSIC_play();
    _sleep(1000);
    plg_Time = (double)plg_Clock();
    show_Intro(f.frame, f.intro_palette);
    return show_Run(f.frame, f.end, f.end_palette);
}

static void close_Show(const StartFiles& f)
{
    MUSIC_done();
    for (Script*& s : plg_Scripts) {
        delete s;
        s = nullptr;
    }
    s3d_Free(0);
    for (Gfx* g : {f.textures[0], f.textures[1], f.textures[2], f.frame, f.title, f.end}) gfx_Done(g);
    for (GfxPal* p : {f.intro_palette, f.title_palette, f.end_palette}) free(p);
    video_Done();
}

int main()
{
    plg_CatchNew();
    plg_Clock = crtdll::clock;
    plg_DeepStack();   // the stack's top, from which nesting is measured
    printf("\n\xB0\xB1\xB2 OOP-Morvek32b (Win32/v0.9, " MORVEK_COMPILER ") by the Morvek authors, 2000\n\n");
    MUSIC_init("vendril.mp3");
    plg_Shutdown = shut_Down;
    StartFiles files = load_StartFiles();

    memset(plg_Scripts, 0, sizeof plg_Scripts);
    memset(plg_Outputs, 0, sizeof plg_Outputs);
    plg_Freq = 1.0;
    printf("GO!\n");
    fflush(stdout);
    _sleep(1000);
    compile_Scenes();
    printf("GO!\n");
    _sleep(1000);
    fflush(stdout);

    ShowReport report = play(files);
    double fps = report.seconds > 0 ? report.frames / report.seconds : 0;
    close_Show(files);
    printf("\n %f secs -> %f fps\n", report.seconds, fps);
    return 0;
}
