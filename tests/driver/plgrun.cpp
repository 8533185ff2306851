// Test driver: compiles one section of ./ralvento.plg like the show driver
// does, looks up a label and pulls it, printing what it got.
//
//   plgrun SECTION [LABEL] [W H [FRAMES [OUT.pgm]]]
//
// Without W and H the label is asked for a value ("value %g"); with them it
// is asked FRAMES times (default 1) for a W by H image ("frame %d: WxH sum=%lu"),
// and the last image is written to OUT.pgm when given. The chain is deleted
// at the end ("done"). When ./ralvento.dat exists it is opened as the data
// pack first, as the show driver does.
#include <cstdio>
#include <cstdlib>

#include "dat.h"
#include "fatal.h"
#include "morvek.h"

static void write_Pgm(const char* path, Gfx* g)
{
    FILE* f = fopen(path, "wb");
    if (!f) return;
    fprintf(f, "P5\n%d %d\n255\n", g->width, g->height);
    fwrite(g->pixels, 1, (size_t)g->width * g->height, f);
    fclose(f);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: plgrun SECTION [LABEL] [W H [FRAMES [OUT.pgm]]]\n");
        return 2;
    }
    plg_CatchNew();
    const char* label = argc > 2 ? argv[2] : "output";
    if (FILE* pack = fopen("ralvento.dat", "rb")) {
        fclose(pack);
        dat_Init("ralvento.dat");
    }
    Script* s = Load_Script(argv[1], nullptr);
    if (!s) {
        printf("empty section\n");
        return 0;
    }
    s->set_Master(s);
    PlugIn* p = s->plg_Get(label);
    if (argc > 4) {
        int w = atoi(argv[3]), h = atoi(argv[4]);
        int frames = argc > 5 ? atoi(argv[5]) : 1;
        Gfx* g = nullptr;
        for (int i = 0; i < frames; i++) {
            g = plg_Stream(p, w, h);
            unsigned long sum = 0;
            if (g)
                for (long j = 0; j < (long)g->width * g->height; j++) sum += g->pixels[j];
            printf("frame %d: %dx%d sum=%lu\n", i, g ? g->width : 0, g ? g->height : 0, sum);
        }
        if (argc > 6 && g) write_Pgm(argv[6], g);
    } else {
        printf("value %g\n", plg_Value(p));
    }
    delete s;
    printf("done\n");
    return 0;
}
