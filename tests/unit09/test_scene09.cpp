// A scene using every version 0.9 keyword but blender and shift, compiled as
// the driver compiles it and run frame by frame under a controlled clock and
// key pulses: warm-up, frames at full brightness and during a fade.
#include <gtest/gtest.h>

#include "fork.h"
#include "key.h"
#include "plugin_fixture.h"
#include "png_writer.h"
#include "scene_fixture.h"
#include "video.h"

using Scene09 = SceneDir;

static clock_t scene_Clock;
static clock_t read_Clock()
{
    return scene_Clock;
}

TEST_F(Scene09, EveryKeywordRunsFrameByFrame)
{
    PngSpec spec;
    spec.width = spec.height = 32;
    png_FillRandom(spec, 3);
    Bytes png = png_Encode(spec);
    write("pic.png", std::string(png.begin(), png.end()));
    std::string pal(768, '\0');
    for (int i = 0; i < 256; i++) pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = (char)(i / 4);
    write("p.pal", pal);
    compile("pic=texture(in=pic.png);\n"
            "osc=oscilator(fce=1,amp=20,add=30,freq=0.5);\n"
            "pth=path(num=3,type=2,time=osc,y=0,64,128);\n"
            "lvl=key(inc='A',dec='Z',min=0,max=3,start=2,step=1);\n"
            "dark=constant(k=64);\n"
            "sel=selector(num=2,type=2,key='S',v1=dark,v2=pth);\n"
            "fb=loop(in=mix,type=1);\n"
            "mix=mixer(op=17,in=fb,tex=pic,int=sel);\n"
            "mir=mirror(in=blk,tex=pic,level=lvl);\n"
            "blk=mixer(op=14,tex=pic,int=4);\n"
            "bmp=mixer(op=13,in=mir,tex=pic,bump=pic,int=1);\n"
            "win=window(in=bmp,win=mix,x=osc,y=8,w=64,h=48);\n"
            "f=fork(num=2,type=0,inc='N',dec='P',s1=win,s2=mix);\n"
            "output=screen(xres=160,yres=120,pal=p.pal,in=f);\n");
    clock_t (*kept)() = plg_Clock;
    plg_Clock = read_Clock;
    scene_Clock = 0;
    plg_Time = 0;
    plg_Freq = 1;
    testing::internal::CaptureStdout();
    PlugIn* output = chain->plg_Get("output");
    std::string trace = testing::internal::GetCapturedStdout();
    // every plug-in built once, the output first
    for (const char* line : {" \xFE output:screen -> (160x120)\n", " \xFE f:fork (num=2,on=1,inc=78,dec=80)\n",
                             " \xFE pic:texture -> (pic.png)\n", " \xFE pth:path -> (3)\n",
                             " \xFE sel:selector (num=2,key=83)\n", " \xFE win:window ", " \xFE fb:loop "})
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    EXPECT_EQ(trace.rfind(" \xFE output:screen ", 0), 0u);

    press({});
    output->Plug(0, 0);
    Fork* f = (Fork*)chain->plg_Get("f");
    Key* lvl = (Key*)chain->plg_Get("lvl");
    struct Step {
        std::vector<int> keys;
        int shade;
        int fork;     // the entry the fork answers with afterwards
        float level;  // the mirror's level
    } steps[] = {
        {{}, 0, 0, 2},   {{'A'}, 0, 0, 3},  {{'A'}, -20, 0, 3}, {{'N'}, 0, 1, 3}, {{'S'}, -5, 1, 3},
        // while the fork shows mix, nothing asks the mirror's level: its presses are lost
        {{'Z'}, 0, 1, 3}, {{'Z'}, 0, 1, 3}, {{'P'}, 0, 0, 3},   {{' '}, 0, 0, 2}, {{'Z'}, 0, 0, 1},
    };
    int frame = 0;
    for (const Step& s : steps) {
        scene_Clock += 40;
        plg_Shade = s.shade;
        press(s.keys);
        EXPECT_EQ(output->Plug(256, 256), nullptr);
        EXPECT_EQ(f->sw.current, s.fork) << "frame " << frame;
        EXPECT_FLOAT_EQ(lvl->value, s.level) << "frame " << frame;
        frame++;
    }
    press({});
    plg_Shade = 0;
    plg_Clock = kept;
    delete chain;
    chain = nullptr;
    video_Done();
}
