// bspwrite: builds a BSP world and its lightmaps from a text description.
//
//   bspwrite DESCRIPTION OUTDIR WORLD-MEMBER SLOT
//
// writes OUTDIR/WORLD-MEMBER (the world file) and one lightmap per polygon,
// OUTDIR/mapNNNN.png with NNNN = SLOT * 1000 + polygon number. Description
// lines ('#' comments):
//   texel S                  world units per lightmap texel (default 0.25)
//   tile S                   faces are cut into pieces of at most S units (default 6)
//   grid S                   darker lines every S units, 0 for none (default 2)
//   ambient A                light everywhere, 0..255 (default 24)
//   eye X Y Z                the eye position stored in the file
//   room X0 Y0 Z0 X1 Y1 Z1   a box seen from inside; where two rooms touch
//                            their walls open into each other, so a
//                            corridor is a narrow room flush with two others
//   pillar X0 Y0 Z0 X1 Y1 Z1 a box seen from outside; it casts shadows
//   ring CX CZ R N HALF Y0 Y1  N pillars of half-width HALF around (CX, CZ)
//   light X Y Z I R          a point light of intensity I, falloff radius R
// Faces become triangles, a BSP tree is built whose every node holds the
// polygons of its splitting plane, and each triangle gets a grey lightmap
// (palette PNG, grey ramp) from the lights with falloff and box shadows.
// Nothing is written until every file is made and no output turns out to
// be another output (a world member named like a lightmap) or the description.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common.h"
#include "describe.h"
#include "files.h"
#include "png.h"

struct Vec {
    double x, y, z;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double k) const { return {x * k, y * k, z * k}; }
};
static double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static Vec cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
static double length(const Vec& a) { return std::sqrt(dot(a, a)); }

struct Box {
    Vec lo, hi;
};
struct Light {
    Vec p;
    double intensity, radius;
};
// The plane of a face and its lightmap axes.
struct Face {
    Vec normal, origin, u, v;   // u, v: unit axes in the plane
    double d;                   // dot(normal, p) + d = 0 on the plane
};
struct Tri {
    Vec p[3];
    int face;
};
struct Node {
    std::vector<Tri> polygons;   // all on the first one's plane, facing its way
    std::unique_ptr<Node> front, back;
};

struct Settings {
    double texel = 0.25, tile = 6, grid = 2, ambient = 24;
    Vec eye = {0, 0, 0};
};

static std::vector<Face> faces;
static std::vector<Tri> tris;
static std::vector<Box> rooms;         // open spaces, seen from inside
static std::vector<Box> shadowBoxes;   // pillars
static std::vector<Light> lights;
static Settings settings;

static const double kEpsilon = 1e-5;
static const int kMaxDepth = 500;   // the engine refuses deeper trees
static const int kSlotPolygons = 1000;

static double coord(const Vec& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Offsets along the axis-aligned edge e from o at which tiles end: every
// room wall that crosses the edge, and no two more than 'tile' apart.
static std::vector<double> cuts(const Vec& o, const Vec& e)
{
    int axis = e.x != 0 ? 0 : e.y != 0 ? 1 : 2;
    double from = coord(o, axis), len = length(e);
    std::vector<double> at = {0, len};
    for (const Box& r : rooms)
        for (double c : {coord(r.lo, axis) - from, coord(r.hi, axis) - from})
            if (c > 1e-9 && c < len - 1e-9) at.push_back(c);
    std::sort(at.begin(), at.end());
    std::vector<double> out = {0};
    for (size_t i = 1; i < at.size(); i++) {
        double span = at[i] - at[i - 1];
        if (span < 1e-9) continue;
        int n = std::max(1, (int)std::ceil(span / settings.tile - 1e-9));
        for (int k = 1; k <= n; k++) out.push_back(at[i - 1] + span * k / n);
    }
    return out;
}

// Whether p lies strictly inside a room: a room wall there opens into it.
static bool in_Room(const Vec& p)
{
    for (const Box& r : rooms)
        if (p.x > r.lo.x && p.x < r.hi.x && p.y > r.lo.y && p.y < r.hi.y && p.z > r.lo.z && p.z < r.hi.z)
            return true;
    return false;
}

// Adds the face spanned from corner o by the axis-aligned edges a and b
// (a x b points to the visible side), cut into tiles. A room's face leaves
// out the tiles behind which another room lies, so rooms that touch open
// into each other (a corridor is a narrow room).
static void add_Face(Vec o, Vec a, Vec b, bool room)
{
    Face f;
    f.u = a * (1 / length(a));
    f.v = b * (1 / length(b));
    f.normal = cross(f.u, f.v);
    f.origin = o;
    f.d = -dot(f.normal, o);
    int face = (int)faces.size();
    faces.push_back(f);
    std::vector<double> sa = cuts(o, a), sb = cuts(o, b);
    for (size_t i = 1; i < sa.size(); i++)
        for (size_t j = 1; j < sb.size(); j++) {
            Vec centre = o + f.u * ((sa[i - 1] + sa[i]) / 2) + f.v * ((sb[j - 1] + sb[j]) / 2);
            if (room && in_Room(centre - f.normal * 1e-3)) continue;
            Vec p00 = o + f.u * sa[i - 1] + f.v * sb[j - 1];
            Vec p10 = o + f.u * sa[i] + f.v * sb[j - 1];
            Vec p01 = o + f.u * sa[i - 1] + f.v * sb[j];
            Vec p11 = o + f.u * sa[i] + f.v * sb[j];
            tris.push_back({{p00, p10, p11}, face});
            tris.push_back({{p00, p11, p01}, face});
        }
}

// The six faces of a box, facing out (inward = false) or in.
static void add_Box(const Box& b, bool inward)
{
    Vec s = b.hi - b.lo;
    Vec X = {s.x, 0, 0}, Y = {0, s.y, 0}, Z = {0, 0, s.z};
    struct Side {
        Vec o, a, c;
    } sides[6] = {
        {b.lo, Z, Y}, {b.lo + X, Y, Z},   // x = lo, x = hi (outward a x c)
        {b.lo, X, Z}, {b.lo + Y, Z, X},   // y = lo, y = hi
        {b.lo, Y, X}, {b.lo + Z, X, Y},   // z = lo, z = hi
    };
    for (const Side& f : sides) {
        if (inward)
            add_Face(f.o, f.c, f.a, true);
        else
            add_Face(f.o, f.a, f.c, false);
    }
}

static Box read_Box(const ToolLine& l)
{
    tool_Expect(l, 6);
    Box b;
    b.lo = {tool_Number(l, 1), tool_Number(l, 2), tool_Number(l, 3)};
    b.hi = {tool_Number(l, 4), tool_Number(l, 5), tool_Number(l, 6)};
    if (!(b.lo.x < b.hi.x && b.lo.y < b.hi.y && b.lo.z < b.hi.z)) tool_LineFail(l, "a box needs its low corner first");
    return b;
}

static double positive(const ToolLine& l, size_t i)
{
    double v = tool_Number(l, i);
    if (!(v > 0)) tool_LineFail(l, "the value must be positive");
    return v;
}

static void read_Description(const std::string& path)
{
    std::vector<Box> pillars;
    for (const ToolLine& l : tool_ReadDescription(path)) {
        const std::string& k = l.words[0];
        if (k == "texel") {
            tool_Expect(l, 1);
            settings.texel = positive(l, 1);
        } else if (k == "tile") {
            tool_Expect(l, 1);
            settings.tile = positive(l, 1);
        } else if (k == "grid") {
            tool_Expect(l, 1);
            settings.grid = tool_Number(l, 1);
        } else if (k == "ambient") {
            tool_Expect(l, 1);
            settings.ambient = tool_Number(l, 1);
        } else if (k == "eye") {
            tool_Expect(l, 3);
            settings.eye = {tool_Number(l, 1), tool_Number(l, 2), tool_Number(l, 3)};
        } else if (k == "room") {
            rooms.push_back(read_Box(l));
        } else if (k == "pillar") {
            pillars.push_back(read_Box(l));
        } else if (k == "ring") {
            tool_Expect(l, 7);
            double cx = tool_Number(l, 1), cz = tool_Number(l, 2), r = positive(l, 3), half = positive(l, 5);
            int n = (int)positive(l, 4);
            double y0 = tool_Number(l, 6), y1 = tool_Number(l, 7);
            if (!(y0 < y1)) tool_LineFail(l, "a ring needs its low y first");
            for (int i = 0; i < n; i++) {
                double a = 2 * M_PI * i / n, x = cx + r * std::cos(a), z = cz + r * std::sin(a);
                pillars.push_back({{x - half, y0, z - half}, {x + half, y1, z + half}});
            }
        } else if (k == "light") {
            tool_Expect(l, 5);
            lights.push_back({{tool_Number(l, 1), tool_Number(l, 2), tool_Number(l, 3)}, tool_Number(l, 4), positive(l, 5)});
        } else {
            tool_LineFail(l, ("unknown keyword: " + k).c_str());
        }
    }
    if (rooms.empty() && pillars.empty()) tool_Fail("%s: no room or pillar", path.c_str());
    for (const Box& b : rooms) add_Box(b, true);
    for (const Box& b : pillars) add_Box(b, false);
    shadowBoxes = pillars;
}

// Side of p against a face plane: +1 front, -1 back, 0 on it.
static int side(const Face& f, const Vec& p)
{
    double d = dot(f.normal, p) + f.d;
    return d > kEpsilon ? 1 : d < -kEpsilon ? -1 : 0;
}

static double area(const Vec& a, const Vec& b, const Vec& c)
{
    return 0.5 * length(cross(b - a, c - a));
}

static void push_Piece(std::vector<Tri>& out, const Vec& a, const Vec& b, const Vec& c, int face)
{
    if (area(a, b, c) > 1e-6) out.push_back({{a, b, c}, face});
}

// Cuts t by plane f into the pieces in front and behind, keeping the winding.
static void split(const Tri& t, const Face& f, std::vector<Tri>& front, std::vector<Tri>& back)
{
    std::vector<Vec> fp, bp;
    for (int i = 0; i < 3; i++) {
        const Vec& a = t.p[i];
        const Vec& b = t.p[(i + 1) % 3];
        double da = dot(f.normal, a) + f.d, db = dot(f.normal, b) + f.d;
        int sa = side(f, a), sb = side(f, b);
        if (sa >= 0) fp.push_back(a);
        if (sa <= 0) bp.push_back(a);
        if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0)) {
            Vec m = a + (b - a) * (da / (da - db));
            fp.push_back(m);
            bp.push_back(m);
        }
    }
    for (size_t i = 2; i < fp.size(); i++) push_Piece(front, fp[0], fp[i - 1], fp[i], t.face);
    for (size_t i = 2; i < bp.size(); i++) push_Piece(back, bp[0], bp[i - 1], bp[i], t.face);
}

// Splits caused and imbalance left by using polygon c's plane.
static long score(const std::vector<Tri>& set, const Tri& c)
{
    const Face& f = faces[c.face];
    long front = 0, back = 0, splits = 0;
    for (const Tri& t : set) {
        int s[3] = {side(f, t.p[0]), side(f, t.p[1]), side(f, t.p[2])};
        bool pos = s[0] > 0 || s[1] > 0 || s[2] > 0, neg = s[0] < 0 || s[1] < 0 || s[2] < 0;
        if (pos && neg) splits++;
        else if (pos) front++;
        else if (neg) back++;
    }
    return splits * 8 + std::labs(front - back);
}

static std::unique_ptr<Node> build(std::vector<Tri> set, int depth)
{
    if (depth > kMaxDepth) tool_Fail("BSP tree deeper than %d", kMaxDepth);
    size_t best = 0;
    long bestScore = -1;
    size_t stride = std::max<size_t>(1, set.size() / 24);
    for (size_t i = 0; i < set.size(); i += stride) {
        long s = score(set, set[i]);
        if (bestScore < 0 || s < bestScore) bestScore = s, best = i;
    }
    auto node = std::make_unique<Node>();
    const Face& f = faces[set[best].face];
    node->polygons.push_back(set[best]);
    std::vector<Tri> front, back;
    for (size_t i = 0; i < set.size(); i++) {
        if (i == best) continue;
        const Tri& t = set[i];
        int s[3] = {side(f, t.p[0]), side(f, t.p[1]), side(f, t.p[2])};
        if (!s[0] && !s[1] && !s[2]) {
            if (dot(faces[t.face].normal, f.normal) > 0)
                node->polygons.push_back(t);
            else
                back.push_back(t);
        } else if (s[0] >= 0 && s[1] >= 0 && s[2] >= 0) {
            front.push_back(t);
        } else if (s[0] <= 0 && s[1] <= 0 && s[2] <= 0) {
            back.push_back(t);
        } else {
            split(t, f, front, back);
        }
    }
    if (!front.empty()) node->front = build(std::move(front), depth + 1);
    if (!back.empty()) node->back = build(std::move(back), depth + 1);
    return node;
}

// Whether the segment from p to q passes through a shadow box.
static bool blocked(const Vec& p, const Vec& q)
{
    Vec d = q - p;
    for (const Box& b : shadowBoxes) {
        double t0 = 0, t1 = 1;
        const double o[3] = {p.x, p.y, p.z}, dd[3] = {d.x, d.y, d.z};
        const double lo[3] = {b.lo.x, b.lo.y, b.lo.z}, hi[3] = {b.hi.x, b.hi.y, b.hi.z};
        bool inside = true;
        for (int k = 0; k < 3 && inside; k++) {
            if (std::fabs(dd[k]) < 1e-12) {
                inside = o[k] > lo[k] && o[k] < hi[k];
                continue;
            }
            double a = (lo[k] - o[k]) / dd[k], c = (hi[k] - o[k]) / dd[k];
            if (a > c) std::swap(a, c);
            t0 = std::max(t0, a);
            t1 = std::min(t1, c);
            inside = t0 < t1;
        }
        if (inside) return true;
    }
    return false;
}

static uint8_t shade(const Face& f, const Vec& p, double s, double t)
{
    Vec lifted = p + f.normal * 0.01;
    double light = settings.ambient;
    for (const Light& l : lights) {
        Vec to = l.p - p;
        double dist = length(to);
        double facing = dot(f.normal, to) / (dist > 0 ? dist : 1);
        if (facing <= 0 || blocked(lifted, l.p)) continue;
        double fall = 1 / (1 + (dist / l.radius) * (dist / l.radius));
        light += l.intensity * facing * fall;
    }
    if (settings.grid > 0) {
        double gs = std::fabs(std::remainder(s, settings.grid)), gt = std::fabs(std::remainder(t, settings.grid));
        if (gs < settings.texel * 0.6 || gt < settings.texel * 0.6) light *= 0.8;
    }
    return (uint8_t)std::clamp(light, 0.0, 255.0);
}

struct Written {
    std::vector<uint8_t> file;
    std::map<std::tuple<float, float, float>, int> index;
    std::vector<Vec> vertices;
    int polygons = 0;
    // The lightmaps, path and PNG bytes, written once all are made and their
    // paths checked.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> maps;
};

static int vertex_Index(Written& w, const Vec& p)
{
    auto key = std::make_tuple((float)p.x, (float)p.y, (float)p.z);
    auto it = w.index.find(key);
    if (it != w.index.end()) return it->second;
    int i = (int)w.vertices.size();
    w.index[key] = i;
    w.vertices.push_back(p);
    return i;
}

static int power_Width(int need)
{
    int w = 16;
    while (w < need) w *= 2;
    if (w > 512) tool_Fail("a polygon needs a lightmap wider than 512 texels: lower 'tile' or raise 'texel'");
    return w;
}

// Undoes the engine's nudge of a second and third corner in advance.
static void away(int& second, int& third)
{
    if (second < third) {
        second--;
        third++;
    } else if (second > third) {
        second++;
        third--;
    } else {
        second--;
        third--;
    }
}

// Lays the triangle's lightmap over its face axes, renders it and returns
// the polygon record (lightmap, width, height, plane, three corners).
static void polygon_Record(Written& w, const Tri& t, int L, int slot, const std::string& outdir,
                           std::vector<uint8_t>& rec)
{
    const Face& f = faces[t.face];
    const double k = 1 / settings.texel;
    double s[3], tt[3];
    for (int i = 0; i < 3; i++) {
        s[i] = dot(t.p[i] - f.origin, f.u);
        tt[i] = dot(t.p[i] - f.origin, f.v);
    }
    double s0 = std::floor(*std::min_element(s, s + 3) * k) / k, t0 = std::floor(*std::min_element(tt, tt + 3) * k) / k;
    int cu[3], cv[3];
    for (int i = 0; i < 3; i++) {
        cu[i] = 1 + (int)std::lround((s[i] - s0) * k);
        cv[i] = 1 + (int)std::lround((tt[i] - t0) * k);
    }
    int width = power_Width(*std::max_element(cu, cu + 3) + 2);
    int height = *std::max_element(cv, cv + 3) + 2;
    std::vector<uint8_t> pixels((size_t)width * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            double ps = s0 + (x - 0.5) / k, pt = t0 + (y - 0.5) / k;
            Vec p = f.origin + f.u * ps + f.v * pt;
            pixels[(size_t)y * width + x] = shade(f, p, ps, pt);
        }
    std::vector<uint8_t> grey(768);
    for (int i = 0; i < 256; i++) grey[i * 3] = grey[i * 3 + 1] = grey[i * 3 + 2] = (uint8_t)i;
    char name[32];
    snprintf(name, sizeof name, "map%04d.png", slot * 1000 + L);
    w.maps.push_back({outdir + "/" + name, tool_EncodePng(width, height, 3, pixels.data(), grey)});

    tool_Put32(rec, (uint32_t)L);
    tool_Put32(rec, (uint32_t)width);
    tool_Put32(rec, (uint32_t)height);
    for (double v : {f.normal.x, f.normal.y, f.normal.z, f.d}) tool_PutFloat(rec, (float)v);
    // The engine moves the second and third corner it draws (file corners 2
    // and 1) one texel toward each other; store them one texel apart the
    // other way, so the drawn corners land on the texels computed here and
    // neighbouring triangles meet without a seam.
    away(cu[1], cu[0]);
    away(cv[1], cv[0]);
    for (int i = 0; i < 3; i++) {
        tool_Put32(rec, (uint32_t)cu[i]);
        tool_Put32(rec, (uint32_t)cv[i]);
        tool_Put32(rec, (uint32_t)vertex_Index(w, t.p[i]));
    }
}

static void write_Node(Written& w, const Node& n, int slot, const std::string& outdir, std::vector<uint8_t>& tree)
{
    for (const Tri& t : n.polygons) {
        int L = w.polygons++;
        if (L >= kSlotPolygons) tool_Fail("more than %d polygons: lightmap names would reach the next slot", kSlotPolygons);
        tree.push_back(1);
        polygon_Record(w, t, L, slot, outdir, tree);
    }
    tree.push_back(0);
    tree.push_back(n.front ? 1 : 0);
    tree.push_back(n.back ? 1 : 0);
    if (n.front) write_Node(w, *n.front, slot, outdir, tree);
    if (n.back) write_Node(w, *n.back, slot, outdir, tree);
}

int main(int argc, char** argv)
{
    if (argc != 5) tool_Fail("usage: bspwrite DESCRIPTION OUTDIR WORLD-MEMBER SLOT");
    std::string outdir = argv[2], member = argv[3];
    int slot = atoi(argv[4]);
    if (slot < 0 || slot > 9) tool_Fail("slot must be 0..9");
    if (member.size() > 15) tool_Fail("member name '%s' longer than 15 characters", member.c_str());
    read_Description(argv[1]);
    std::unique_ptr<Node> root = build(tris, 0);

    Written w;
    std::vector<uint8_t> tree;
    write_Node(w, *root, slot, outdir, tree);
    std::vector<uint8_t>& out = w.file;
    for (double v : {settings.eye.x, settings.eye.y, settings.eye.z, 0.0, 0.0, 0.0}) tool_PutFloat(out, (float)v);
    tool_Put32(out, (uint32_t)w.vertices.size());
    for (const Vec& p : w.vertices)
        for (double v : {p.x, p.y, p.z}) tool_PutFloat(out, (float)v);
    out.insert(out.end(), tree.begin(), tree.end());
    std::vector<std::string> outputs = {outdir + "/" + member};
    for (const auto& map : w.maps) outputs.push_back(map.first);
    tool_CheckFiles({argv[1]}, outputs);
    for (const auto& [path, png] : w.maps) tool_WriteFile(path, png);
    tool_WriteFile(outdir + "/" + member, out);
    printf("bspwrite: %s: %d polygons, %zu vertices, lightmaps map%04d.png .. map%04d.png\n", member.c_str(),
           w.polygons, w.vertices.size(), slot * 1000, slot * 1000 + w.polygons - 1);
    return 0;
}
