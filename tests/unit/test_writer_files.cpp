// The show-data writers compare their files by what they are, not by how
// they are spelt: an output that is one of the inputs, another output, or
// (for a pack) lies in the folder being packed is refused with a message
// and exit code 1 before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "subprocess.h"

namespace {

const std::string kCamera = "frames 0 10\neye 0 0 0 0\neye 10 10 0 0\ntarget 0 0 0 5\ntarget 10 10 0 5\n";
const std::string kWorld = "texel 0.5\ntile 8\nroom -4 0 -4 4 4 4\nlight 0 3 0 200 8\n";
const std::string kScene = "material a\nbox cube a 2 2 2\nrot cube 0 0 0 0 1\ncamera c\neye 0 0 -9 0\nlook 0 0 0 0\n";
const std::string kScore = "song s\nchannels a\ninstrument k kick\ntrack t k step 4 : x\npattern p a=t\norder p\n";

// Every file of the folder with its size, after the run: a refused run
// leaves the folder as the setup made it.
const char* kListing = "; c=$?; find . -path ./stdout.txt -prune -o -path ./stderr.txt -prune -o -type f "
                       "-printf '%p %s\\n' | sort; exit $c";

TEST(WriterFiles, RefuseAnOutputThatIsAnInputOrAnotherOutput)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::string command, message, listing;
    } cases[] = {
        {"3dswrite over a hard link of its description", {{"d.txt", kScene}},
         "ln d.txt h.txt; " MORVEK_3DSWRITE " d.txt h.txt", "output 'h.txt' is the input 'd.txt'",
         "./d.txt " + std::to_string(kScene.size()) + "\n./h.txt " + std::to_string(kScene.size()) + "\n"},
        {"camwrite over its description", {{"c.txt", kCamera}}, MORVEK_CAMWRITE " c.txt ./c.txt",
         "output './c.txt' is the input 'c.txt'", "./c.txt " + std::to_string(kCamera.size()) + "\n"},
        {"compose over its score", {{"s.score", kScore}}, "mkdir d; " MORVEK_COMPOSE " s.score d/../s.score",
         "output 'd/../s.score' is the input 's.score'", "./s.score " + std::to_string(kScore.size()) + "\n"},
        {"xmrender over its module", {}, "cp " MORVEK_FAST_XM " m.xm; ln -s m.xm w.wav; " MORVEK_XMRENDER " m.xm w.wav",
         "output 'w.wav' is the input 'm.xm'", "./m.xm " + std::to_string(std::filesystem::file_size(MORVEK_FAST_XM)) + "\n"},
        {"bspwrite's world named like a lightmap", {{"w.txt", kWorld}},
         "mkdir out; " MORVEK_BSPWRITE " w.txt out map0003.png 0", "outputs 'out/map0003.png' and 'out/map0003.png'",
         "./w.txt " + std::to_string(kWorld.size()) + "\n"},
        {"bspwrite's world over its description", {{"w.txt", kWorld}}, MORVEK_BSPWRITE " w.txt . w.txt 0",
         "output './w.txt' is the input 'w.txt'", "./w.txt " + std::to_string(kWorld.size()) + "\n"},
        {"datpack over a file it packs", {{"a.bin", "aaaa"}, {"b.bin", "bb"}},
         MORVEK_DATPACK " a.bin a.bin b.bin", "output 'a.bin' is the input 'a.bin'", "./a.bin 4\n./b.bin 2\n"},
        {"datpack into the folder it packs", {{"p/a.bin", "aaaa"}}, MORVEK_DATPACK " p/./x.dat p",
         "the pack 'p/./x.dat' would lie in the folder 'p'", "./p/a.bin 4\n"},
        {"datpack into the folder it packs, through a link", {{"p/a.bin", "aaaa"}},
         "ln -s p q; " MORVEK_DATPACK " q/x.dat p/", "the pack 'q/x.dat' would lie in the folder 'p/'",
         "./p/a.bin 4\n"},
        {"datpack over a file that a link in the folder names", {{"p/a.bin", "aaaa"}, {"x.dat", "old"}},
         "ln -s ../x.dat p/l; " MORVEK_DATPACK " x.dat p", "output 'x.dat' is the input 'p/l'",
         "./p/a.bin 4\n./x.dat 3\n"},
    };
    for (const Case& c : cases) {
        RunResult r = run_In_Dir({"/bin/sh", "-c", c.command + kListing}, c.files);
        EXPECT_EQ(r.code, 1) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, c.listing) << c.what;
    }
}

}  // namespace
