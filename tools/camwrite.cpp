// camwrite: writes a keyframer camera path from a text description.
//
//   camwrite DESCRIPTION OUTFILE
//
// Description lines ('#' comments):
//   frames FIRST LAST        the frame range (0..65535)
//   eye T X Y Z              a key of the eye path at time T
//   target T X Y Z           a key of the path of the point looked at
// Keys of each path are joined by cubic Bezier segments with Catmull-Rom
// control points, so the path passes through every key. The keys must
// cover the frame range, and the path is checked frame by frame (in
// quarter frames) to keep the eye off the target and the view off vertical.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common.h"
#include "describe.h"
#include "files.h"

struct Key {
    double t, p[3];
};

struct Bezier {   // the file's key: position, time, outgoing, incoming, segment end
    float p[3], t, out[3], in[3], end;
};

// The engine negates y of every point on a segment, so a path meant to pass
// through y is stored with -y; a single key is used as stored.
static std::vector<Bezier> make_Keys(const std::vector<Key>& keys)
{
    std::vector<Bezier> b(keys.size());
    size_t n = keys.size();
    double flip = n > 1 ? -1 : 1;
    for (size_t i = 0; i < n; i++) {
        const Key& prev = keys[i ? i - 1 : i];
        const Key& next = keys[i + 1 < n ? i + 1 : i];
        double span = next.t - prev.t;
        double dt_out = i + 1 < n ? keys[i + 1].t - keys[i].t : 0;
        double dt_in = i ? keys[i].t - keys[i - 1].t : 0;
        for (int k = 0; k < 3; k++) {
            double slope = span > 0 ? (next.p[k] - prev.p[k]) / span : 0;   // units per frame
            double s = k == 1 ? flip : 1;
            b[i].p[k] = (float)(s * keys[i].p[k]);
            b[i].out[k] = (float)(s * (keys[i].p[k] + slope * dt_out / 3));
            b[i].in[k] = (float)(s * (keys[i].p[k] - slope * dt_in / 3));
        }
        b[i].t = (float)keys[i].t;
        b[i].end = (float)(i + 1 < n ? keys[i + 1].t : keys[i].t + 1);
    }
    // The last segment reaches its end key only while it is still the
    // current one, so it stays current one frame past the last key.
    if (n > 1) b[n - 2].end = (float)(keys[n - 1].t + 1);
    return b;
}

// The engine's evaluation of a key list at time t.
static void eval(const std::vector<Bezier>& keys, float t, float* out)
{
    size_t i = 0;
    if (keys.size() > 1)
        while (t >= keys[i].end) {
            i++;
            if (i + 1 == keys.size()) break;
        }
    if (i + 1 == keys.size()) {
        for (int k = 0; k < 3; k++) out[k] = keys[i].p[k];
        return;
    }
    const Bezier &a = keys[i], &b = keys[i + 1];
    float s = (t - a.t) / (b.t - a.t), r = 1 - s;
    for (int k = 0; k < 3; k++) {
        float v = r * r * r * a.p[k] + 3 * r * r * s * a.out[k] + 3 * r * s * s * b.in[k] + s * s * s * b.p[k];
        out[k] = k == 1 ? -v : v;
    }
}

static void put_Keys(std::vector<uint8_t>& out, const std::vector<Bezier>& keys)
{
    for (const Bezier& k : keys) {
        out.push_back(1);
        for (float v : {k.p[0], k.p[1], k.p[2], k.t, k.out[0], k.out[1], k.out[2], k.in[0], k.in[1], k.in[2], k.end})
            tool_PutFloat(out, v);
    }
    out.push_back(0);
}

static void check_Keys(const char* what, const std::vector<Key>& keys, int first, int last)
{
    if (keys.empty()) tool_Fail("no %s key", what);
    for (size_t i = 1; i < keys.size(); i++)
        if (!(keys[i].t > keys[i - 1].t)) tool_Fail("%s keys must have rising times", what);
    if (keys.size() > 1 && (keys.front().t > first || keys.back().t < last))
        tool_Fail("%s keys must cover frames %d..%d", what, first, last);
}

int main(int argc, char** argv)
{
    if (argc != 3) tool_Fail("usage: camwrite DESCRIPTION OUTFILE");
    int first = -1, last = -1;
    std::vector<Key> eye, target;
    for (const ToolLine& l : tool_ReadDescription(argv[1])) {
        const std::string& k = l.words[0];
        if (k == "frames") {
            tool_Expect(l, 2);
            first = (int)tool_Number(l, 1);
            last = (int)tool_Number(l, 2);
            if (first < 0 || last > 65535 || first > last) tool_LineFail(l, "frames must be 0 <= FIRST <= LAST <= 65535");
        } else if (k == "eye" || k == "target") {
            tool_Expect(l, 4);
            Key key = {tool_Number(l, 1), {tool_Number(l, 2), tool_Number(l, 3), tool_Number(l, 4)}};
            (k == "eye" ? eye : target).push_back(key);
        } else {
            tool_LineFail(l, ("unknown keyword: " + k).c_str());
        }
    }
    if (first < 0) tool_Fail("no 'frames' line");
    check_Keys("eye", eye, first, last);
    check_Keys("target", target, first, last);
    std::vector<Bezier> e = make_Keys(eye), g = make_Keys(target);

    for (int q = first * 4; q <= last * 4; q++) {
        float t = q / 4.0f, a[3], b[3];
        eval(e, t, a);
        eval(g, t, b);
        double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len < 0.5) tool_Fail("frame %g: the eye is within 0.5 of the target", t);
        if ((d[0] * d[0] + d[2] * d[2]) / (len * len) < 0.01) tool_Fail("frame %g: the view is nearly vertical", t);
    }

    tool_CheckFiles({argv[1]}, {argv[2]});
    std::vector<uint8_t> out;
    tool_Put16(out, first);
    tool_Put16(out, last);
    tool_Put16(out, 1);
    tool_Put16(out, 0);
    const std::string name = "camera";
    out.push_back((uint8_t)name.size());
    out.insert(out.end(), name.begin(), name.end());
    put_Keys(out, e);
    put_Keys(out, g);
    tool_WriteFile(argv[2], out);
    printf("camwrite: %s: frames %d..%d, %zu eye keys, %zu target keys\n", argv[2], first, last, eye.size(), target.size());
    return 0;
}
