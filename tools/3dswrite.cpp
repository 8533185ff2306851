// 3dswrite DESC OUT: writes a scene in the 3DS chunk format from a text
// description. One statement per line, '#' starts a comment; coordinates are
// the file's (z up), angles in radians:
//   frames FIRST LAST
//   material NAME                        (the first three take the intro's textures)
//   box NAME MATERIAL SX SY SZ           a box centred on its pivot, each side mapped 0..1
//   torus NAME MATERIAL R r SEG SIDES    a ring about the z axis, mapped once around each way
//   grid NAME MATERIAL SIZE CELLS TILES  a floor facing up, the texture repeated TILES times
//   node NAME ID PARENT                  keyframer node id and parent id (65535: top level)
//   pos NAME FRAME X Y Z                 a position key, relative to the parent
//   rot NAME FRAME ANGLE AX AY AZ        a rotation key, relative to the key before
//   camera NAME
//   eye FRAME X Y Z / look FRAME X Y Z   keys of the camera's position and target
// Names have 1 to 63 characters; frames are whole numbers from 0 to 65535,
// node ids from 0 to 65534, a torus has at least 3 segments and sides and a
// grid at least 1 cell. Faces turn counter-clockwise seen from outside.
// Deterministic: the same description gives the same bytes. A description
// whose scene the reader would refuse or read back otherwise than described,
// or whose meshes would never be drawn (no rotation key, an undefined or
// untextured material, no place under a top-level mesh), is refused with its
// reason and exit code 1 before any mesh is built or anything written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"

struct Vertex {
    float x, y, z, u, v;
};

struct Mesh {
    std::string name, material;
    std::string shape;                 // box, torus or grid, built once the description is checked
    std::vector<float> size;           // the shape's numbers
    std::vector<Vertex> vertices;
    std::vector<int> faces;   // three corners each
    int id = 0, parent = 0xFFFF;
    std::vector<std::vector<float>> pos, rot;   // frame and values
};

struct Scene {
    int first = 0, last = 100;
    std::vector<std::string> materials;
    std::vector<Mesh> meshes;
    std::string camera;
    std::vector<std::vector<float>> eye, look;
};

// --- chunk writing -----------------------------------------------------------

class Chunk {
public:
    explicit Chunk(uint16_t id) : id_(id) {}
    Chunk& u16(unsigned v) { return put(&v, 2); }
    Chunk& u32(uint32_t v) { return put(&v, 4); }
    Chunk& f32(float v) { return put(&v, 4); }
    Chunk& str(const std::string& s) { return put(s.c_str(), s.size() + 1); }
    Chunk& add(const Chunk& sub)
    {
        std::string b = sub.bytes();
        data_ += b;
        return *this;
    }
    std::string bytes() const
    {
        Chunk h(0);
        h.u16(id_).u32((uint32_t)data_.size() + 6);
        return h.data_ + data_;
    }

private:
    Chunk& put(const void* p, size_t n)   // little-endian host
    {
        data_.append((const char*)p, n);
        return *this;
    }
    uint16_t id_;
    std::string data_;
};

// A track header (14 bytes, key count at offset 10), then per key a frame,
// flags 0 and the values.
static Chunk track_Chunk(uint16_t id, const std::vector<std::vector<float>>& keys)
{
    Chunk c(id);
    c.u16(0).u32(0).u32(0).u32((uint32_t)keys.size());
    for (const std::vector<float>& k : keys) {
        c.u32((uint32_t)k[0]).u16(0);
        for (size_t i = 1; i < k.size(); i++) c.f32(k[i]);
    }
    return c;
}

static Chunk mesh_Chunk(const Mesh& m)
{
    Chunk verts(0x4110), maps(0x4140), faces(0x4120), matrix(0x4160);
    verts.u16((unsigned)m.vertices.size());
    maps.u16((unsigned)m.vertices.size());
    // Vertices are stored placed at the first position key, as modellers do;
    // the matrix gives the pivot that the reader subtracts again.
    float ox = 0, oy = 0, oz = 0;
    if (!m.pos.empty()) ox = m.pos[0][1], oy = m.pos[0][2], oz = m.pos[0][3];
    for (const Vertex& v : m.vertices) {
        verts.f32(v.x + ox).f32(v.y + oy).f32(v.z + oz);
        maps.f32(v.u).f32(v.v);
    }
    size_t n = m.faces.size() / 3;
    faces.u16((unsigned)n);
    for (size_t i = 0; i < n; i++) faces.u16(m.faces[i * 3]).u16(m.faces[i * 3 + 1]).u16(m.faces[i * 3 + 2]).u16(7);
    Chunk material(0x4130), smooth(0x4150);
    material.str(m.material).u16((unsigned)n);
    for (size_t i = 0; i < n; i++) {
        material.u16((unsigned)i);
        smooth.u32(1);
    }
    faces.add(material).add(smooth);
    for (float f : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, ox, oy, oz}) matrix.f32(f);
    Chunk tri(0x4100);
    tri.add(verts).add(maps).add(faces).add(matrix);
    Chunk block(0x4000);
    block.str(m.name).add(tri);
    return block;
}

static Chunk node_Chunk(uint16_t kind, int id, const std::string& name, int parent)
{
    Chunk node(kind), number(0xB030), label(0xB010);
    number.u16(id);
    label.str(name).u16(0).u16(0).u16(parent);
    node.add(number).add(label);
    return node;
}

static std::string scene_Bytes(const Scene& s)
{
    Chunk mesh(0x3D3D), version(0x3D3E), scale(0x0100);
    version.u32(3);
    scale.f32(1);
    mesh.add(version);
    for (const std::string& name : s.materials) {
        Chunk mat(0xAFFF), label(0xA000);
        label.str(name);
        mat.add(label);
        mesh.add(mat);
    }
    mesh.add(scale);
    for (const Mesh& m : s.meshes) mesh.add(mesh_Chunk(m));
    Chunk cam(0x4700), camBlock(0x4000);
    const std::vector<float>&e = s.eye[0], &l = s.look[0];
    cam.f32(e[1]).f32(e[2]).f32(e[3]).f32(l[1]).f32(l[2]).f32(l[3]).f32(0).f32(35);
    camBlock.str(s.camera).add(cam);
    mesh.add(camBlock);

    Chunk kf(0xB000), frames(0xB008);
    frames.u32(s.first).u32(s.last);
    kf.add(frames);
    int next = 0;
    for (const Mesh& m : s.meshes) {
        next = m.id >= next ? m.id + 1 : next;
        Chunk node = node_Chunk(0xB002, m.id, m.name, m.parent), pivot(0xB013);
        pivot.f32(0).f32(0).f32(0);
        std::vector<std::vector<float>> scale = {{0, 1, 1, 1}};
        node.add(pivot).add(track_Chunk(0xB020, m.pos)).add(track_Chunk(0xB021, m.rot)).add(track_Chunk(0xB022, scale));
        kf.add(node);
    }
    Chunk eye = node_Chunk(0xB003, next, s.camera, 0xFFFF), look = node_Chunk(0xB004, next + 1, s.camera, 0xFFFF);
    eye.add(track_Chunk(0xB020, s.eye));
    look.add(track_Chunk(0xB020, s.look));
    kf.add(eye).add(look);

    Chunk main(0x4D4D), ver(0x0002);
    ver.u32(3);
    main.add(ver).add(mesh).add(kf);
    return main.bytes();
}

// --- shapes ------------------------------------------------------------------

static void add_Quad(Mesh& m, Vertex a, Vertex b, Vertex c, Vertex d)   // counter-clockwise
{
    int base = (int)m.vertices.size();
    for (const Vertex& v : {a, b, c, d}) m.vertices.push_back(v);
    for (int i : {0, 1, 2, 0, 2, 3}) m.faces.push_back(base + i);
}

static void make_Box(Mesh& m, float sx, float sy, float sz)
{
    float x = sx / 2, y = sy / 2, z = sz / 2;
    add_Quad(m, {-x, -y, z, 0, 0}, {x, -y, z, 1, 0}, {x, y, z, 1, 1}, {-x, y, z, 0, 1});       // top
    add_Quad(m, {-x, y, -z, 0, 0}, {x, y, -z, 1, 0}, {x, -y, -z, 1, 1}, {-x, -y, -z, 0, 1});   // bottom
    add_Quad(m, {-x, -y, -z, 0, 0}, {x, -y, -z, 1, 0}, {x, -y, z, 1, 1}, {-x, -y, z, 0, 1});   // front
    add_Quad(m, {x, y, -z, 0, 0}, {-x, y, -z, 1, 0}, {-x, y, z, 1, 1}, {x, y, z, 0, 1});       // back
    add_Quad(m, {x, -y, -z, 0, 0}, {x, y, -z, 1, 0}, {x, y, z, 1, 1}, {x, -y, z, 0, 1});       // right
    add_Quad(m, {-x, y, -z, 0, 0}, {-x, -y, -z, 1, 0}, {-x, -y, z, 1, 1}, {-x, y, z, 0, 1});   // left
}

static void make_Torus(Mesh& m, float R, float r, int seg, int sides)
{
    int cols = sides + 1;
    for (int i = 0; i <= seg; i++)
        for (int j = 0; j <= sides; j++) {
            double a = 2 * M_PI * i / seg, b = 2 * M_PI * j / sides;
            double d = R + r * cos(b);
            m.vertices.push_back({(float)(d * cos(a)), (float)(d * sin(a)), (float)(r * sin(b)), (float)i / seg,
                                  (float)j / sides});
        }
    for (int i = 0; i < seg; i++)
        for (int j = 0; j < sides; j++) {
            int a = i * cols + j, b = (i + 1) * cols + j, c = b + 1, d = a + 1;
            for (int k : {a, b, c, a, c, d}) m.faces.push_back(k);
        }
}

static void make_Grid(Mesh& m, float size, int cells, float tiles)
{
    float step = size / cells, t = tiles / cells;
    for (int i = 0; i < cells; i++)
        for (int j = 0; j < cells; j++) {
            float x0 = -size / 2 + i * step, y0 = -size / 2 + j * step;
            float u0 = fmodf(i * t, 1), v0 = fmodf(j * t, 1);
            add_Quad(m, {x0, y0, 0, u0, v0}, {x0 + step, y0, 0, u0 + t, v0}, {x0 + step, y0 + step, 0, u0 + t, v0 + t},
                     {x0, y0 + step, 0, u0, v0 + t});
        }
}

// --- the description -----------------------------------------------------------

// What the reader takes back as written: names of at most 63 characters,
// 16-bit key frames, key counts and node ids (65535 meaning no parent), and
// a hierarchy at most 64 levels deep.
static const size_t kNameMax = 63;
static const int kWord = 0xFFFF;
static const int kNoParent = 0xFFFF;
static const int kMaxDepth = 64;
// Vertices or faces of one mesh (16-bit counts) and of the whole scene:
// the bound keeps the file far below the 4 GiB its chunk lengths can hold,
// and a short description from writing gigabytes; the intro has some 900.
static const double kMeshMax = 0xFFFF;
static const double kSceneMax = 1 << 20;

// One statement being read, with its place for the messages.
struct Statement {
    const char* path;
    int number;
    std::istringstream in;

    bool fail(const std::string& why) const
    {
        fprintf(stderr, "3dswrite: %s:%d: %s\n", path, number, why.c_str());
        return false;
    }
    bool name(std::string& s)
    {
        if (!(in >> s)) return true;   // reported as a bad statement
        if (s.size() > kNameMax) return fail("name '" + s + "' is longer than 63 characters");
        return true;
    }
    // A whole number from lo to hi.
    bool whole(double& v, double lo, double hi, const char* what)
    {
        if (!(in >> v)) return true;
        if (!(v >= lo && v <= hi) || v != std::floor(v))
            return fail(std::string(what) + " must be a whole number from " + std::to_string((long)lo) + " to " +
                        std::to_string((long)hi));
        return true;
    }
    bool floats(std::vector<float>& v, int n)
    {
        for (int i = 0; i < n; i++) {
            float f;
            if (in >> f) v.push_back(f);
        }
        return true;
    }
    // A key: its frame, then n values.
    bool key(std::vector<std::vector<float>>& track, int n)
    {
        if (track.size() == (size_t)kWord) return fail("a track holds at most 65535 keys");
        double frame = 0;
        std::vector<float> k;
        if (!whole(frame, 0, kWord, "a key's frame")) return false;
        if (in.fail()) return true;   // reported as a bad statement
        k.push_back((float)frame);
        floats(k, n);
        track.push_back(k);
        return true;
    }
};

// The counts of a shape, from its description alone, before anything is
// built; false with the reason when the shape cannot be made.
static bool shape_Counts(Statement& st, const std::string& word, const std::vector<float>& a, double& vertices,
                         double& faces)
{
    if (a.size() < (word == "torus" ? 4u : 3u)) return true;   // reported as a bad statement
    auto count = [](double v, double lo) { return v >= lo && v == std::floor(v); };   // sizes are checked next
    if (word == "box") {
        vertices = 24, faces = 12;
    } else if (word == "torus") {
        if (!count(a[2], 3) || !count(a[3], 3))
            return st.fail("a torus takes whole numbers of segments and sides, at least 3 each");
        vertices = (a[2] + 1) * (a[3] + 1), faces = 2 * a[2] * a[3];
    } else {
        if (!count(a[1], 1)) return st.fail("a grid takes a whole number of cells, at least 1");
        vertices = 4 * a[1] * a[1], faces = 2 * a[1] * a[1];
    }
    return true;
}

static bool add_Shape(Statement& st, const std::string& word, Scene& s, double& total)
{
    Mesh m;
    std::vector<float>& a = m.size;
    m.shape = word;
    if (!st.name(m.name)) return false;
    if (!(st.in >> m.material)) return true;   // reported as a bad statement
    st.floats(a, word == "torus" ? 4 : 3);
    double vertices = 0, faces = 0;
    if (!shape_Counts(st, word, a, vertices, faces)) return false;
    if (st.in.fail()) return true;
    if (vertices > kMeshMax || faces > kMeshMax)
        return st.fail("mesh '" + m.name + "' has more than 65535 vertices or faces");
    total += std::max(vertices, faces);
    if (total > kSceneMax) return st.fail("the scene has more than 1048576 vertices or faces");
    s.meshes.push_back(m);
    return true;
}

// Makes a mesh's vertices and faces from its checked shape.
static void build_Shape(Mesh& m)
{
    const std::vector<float>& a = m.size;
    if (m.shape == "box") make_Box(m, a[0], a[1], a[2]);
    if (m.shape == "torus") make_Torus(m, a[0], a[1], (int)a[2], (int)a[3]);
    if (m.shape == "grid") make_Grid(m, a[0], (int)a[1], a[2]);
}

static bool add_Node(Statement& st, Mesh& m)
{
    double id = 0, parent = 0;
    if (!st.whole(id, 0, kNoParent - 1, "a node id") || !st.whole(parent, 0, kNoParent, "a parent id")) return false;
    if (st.in.fail()) return true;
    m.id = (int)id, m.parent = (int)parent;
    return true;
}

static bool statement(Statement& st, const std::string& word, Scene& s, std::map<std::string, size_t>& named,
                      double& total)
{
    std::string name;
    if (word == "frames") {
        double first = 0, last = 0;
        if (!st.whole(first, 0, kWord, "the first frame") || !st.whole(last, first, kWord, "the last frame"))
            return false;
        if (st.in.fail()) return true;
        s.first = (int)first, s.last = (int)last;
    } else if (word == "material") {
        if (!st.name(name)) return false;
        s.materials.push_back(name);
    } else if (word == "box" || word == "torus" || word == "grid") {
        if (!add_Shape(st, word, s, total)) return false;
        if (!st.in.fail()) named.emplace(s.meshes.back().name, s.meshes.size() - 1);
    } else if (word == "node" || word == "pos" || word == "rot") {
        st.in >> name;
        auto target = named.find(name);
        if (target == named.end()) return st.fail("no mesh '" + name + "'");
        Mesh& m = s.meshes[target->second];
        if (word == "node") return add_Node(st, m);
        return st.key(word == "pos" ? m.pos : m.rot, word == "pos" ? 3 : 4);
    } else if (word == "camera") {
        return st.name(s.camera);
    } else if (word == "eye" || word == "look") {
        return st.key(word == "eye" ? s.eye : s.look, 3);
    } else {
        return st.fail("unknown statement '" + word + "'");
    }
    return true;
}

static bool parse(const char* path, Scene& s)
{
    std::ifstream file(path);
    if (!file) {
        fprintf(stderr, "3dswrite: cannot read %s\n", path);
        return false;
    }
    std::map<std::string, size_t> named;   // the first mesh of each name
    double total = 0;
    std::string line;
    for (int number = 1; std::getline(file, line); number++) {
        Statement st{path, number, std::istringstream(line.substr(0, line.find('#')))};
        std::string word, extra;
        if (!(st.in >> word)) continue;
        if (!statement(st, word, s, named, total)) return false;
        if (st.in.fail() || st.in >> extra) return st.fail("bad statement");
    }
    if (s.camera.empty() || s.eye.empty() || s.look.empty()) {
        fprintf(stderr, "3dswrite: %s: the scene needs a camera with eye and look keys\n", path);
        return false;
    }
    return true;
}

// A mesh that the scene reader would refuse or the intro would never draw.
static const char* mesh_Fault(const Mesh& m, const std::map<std::string, size_t>& materials, bool again)
{
    static const size_t kTextured = 3;   // the intro binds textures to the first three materials
    auto mat = materials.find(m.material);
    if (again) return "has the name of an earlier mesh";
    if (m.rot.empty()) return "has no rotation key (its rest orientation)";
    if (mat == materials.end()) return "names a material the scene does not define";
    if (mat->second >= kTextured) return "names a material after the first three, which alone get textures";
    return nullptr;
}

// How deep the keyframer hierarchy places each mesh under the top level
// (1 at the top), 0 for a mesh it never reaches; walked breadth first.
static std::vector<int> mesh_Depths(const Scene& s)
{
    std::map<int, std::vector<size_t>> children;
    std::vector<size_t> queue;
    std::vector<int> depth(s.meshes.size(), 0);
    for (size_t i = 0; i < s.meshes.size(); i++) {
        if (s.meshes[i].parent == kNoParent) depth[i] = 1, queue.push_back(i);
        else children[s.meshes[i].parent].push_back(i);
    }
    for (size_t at = 0; at < queue.size(); at++) {
        auto under = children.find(s.meshes[queue[at]].id);
        if (under == children.end()) continue;
        for (size_t c : under->second)
            if (!depth[c]) depth[c] = depth[queue[at]] + 1, queue.push_back(c);
    }
    return depth;
}

// The meshes' places in the hierarchy: each mesh hangs under one mesh that
// the top level reaches, at most kMaxDepth levels down. The reader hangs a
// mesh under the first it builds of the meshes that share its parent's id,
// so such a parent is refused as ambiguous.
static bool check_Hierarchy(const char* path, const Scene& s)
{
    std::map<int, int> ids;   // node id -> meshes that have it
    for (const Mesh& m : s.meshes) ids[m.id]++;
    std::vector<int> depth = mesh_Depths(s);
    for (size_t i = 0; i < s.meshes.size(); i++) {
        const Mesh& m = s.meshes[i];
        std::string fault;
        if (m.parent != kNoParent && ids[m.parent] > 1)
            fault = "hangs under node " + std::to_string(m.parent) + ", which several meshes share";
        else if (!depth[i]) fault = "hangs under no top-level mesh (its parent is no mesh's node)";
        else if (depth[i] > kMaxDepth) fault = "hangs deeper than the 64 levels the reader builds";
        if (!fault.empty()) {
            fprintf(stderr, "3dswrite: %s: mesh '%s' %s\n", path, m.name.c_str(), fault.c_str());
            return false;
        }
    }
    return true;
}

static bool check(const char* path, const Scene& s)
{
    if (s.meshes.empty()) {
        fprintf(stderr, "3dswrite: %s: the scene has no mesh\n", path);
        return false;
    }
    std::map<std::string, size_t> materials;   // the reader takes the first of a name
    for (size_t i = 0; i < s.materials.size(); i++) materials.emplace(s.materials[i], i);
    std::set<std::string> names;
    for (const Mesh& m : s.meshes) {
        if (const char* fault = mesh_Fault(m, materials, !names.insert(m.name).second)) {
            fprintf(stderr, "3dswrite: %s: mesh '%s' %s\n", path, m.name.c_str(), fault);
            return false;
        }
    }
    return check_Hierarchy(path, s);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: 3dswrite DESC OUT\n");
        return 2;
    }
    Scene s;
    if (!parse(argv[1], s) || !check(argv[1], s)) return 1;
    tool_CheckFiles({argv[1]}, {argv[2]});
    for (Mesh& m : s.meshes) build_Shape(m);
    std::string bytes = scene_Bytes(s);
    FILE* f = fopen(argv[2], "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
        fprintf(stderr, "3dswrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
