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
// Faces turn counter-clockwise seen from outside. Deterministic: the same
// description gives the same bytes. A description whose scene the reader
// would refuse or whose meshes would never be drawn (no rotation key, an
// undefined or untextured material, no place under a top-level mesh) is
// refused with its reason and exit code 1.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct Vertex {
    float x, y, z, u, v;
};

struct Mesh {
    std::string name, material;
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

static Mesh* mesh_Named(Scene& s, const std::string& name)
{
    for (Mesh& m : s.meshes)
        if (m.name == name) return &m;
    return nullptr;
}

static std::vector<float> floats(std::istringstream& in, int n)
{
    std::vector<float> v(n);
    for (float& f : v) in >> f;
    return v;
}

static bool parse(const char* path, Scene& s)
{
    std::ifstream file(path);
    if (!file) return false;
    std::string line;
    for (int number = 1; std::getline(file, line); number++) {
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::string word, name, material;
        if (!(in >> word)) continue;
        Mesh m;
        if (word == "frames") {
            in >> s.first >> s.last;
        } else if (word == "material") {
            in >> name;
            s.materials.push_back(name);
        } else if (word == "box" || word == "torus" || word == "grid") {
            in >> m.name >> m.material;
            std::vector<float> a = floats(in, word == "box" ? 3 : word == "torus" ? 4 : 3);
            if (word == "box") make_Box(m, a[0], a[1], a[2]);
            if (word == "torus") make_Torus(m, a[0], a[1], (int)a[2], (int)a[3]);
            if (word == "grid") make_Grid(m, a[0], (int)a[1], a[2]);
            s.meshes.push_back(m);
        } else if (word == "node" || word == "pos" || word == "rot") {
            in >> name;
            Mesh* target = mesh_Named(s, name);
            if (!target) {
                fprintf(stderr, "3dswrite: %s:%d: no mesh '%s'\n", path, number, name.c_str());
                return false;
            }
            if (word == "node") in >> target->id >> target->parent;
            if (word == "pos") target->pos.push_back(floats(in, 4));
            if (word == "rot") target->rot.push_back(floats(in, 5));
        } else if (word == "camera") {
            in >> s.camera;
        } else if (word == "eye" || word == "look") {
            (word == "eye" ? s.eye : s.look).push_back(floats(in, 4));
        } else {
            fprintf(stderr, "3dswrite: %s:%d: unknown statement '%s'\n", path, number, word.c_str());
            return false;
        }
        if (in.fail()) {
            fprintf(stderr, "3dswrite: %s:%d: bad statement\n", path, number);
            return false;
        }
    }
    if (s.camera.empty() || s.eye.empty() || s.look.empty()) {
        fprintf(stderr, "3dswrite: %s: the scene needs a camera with eye and look keys\n", path);
        return false;
    }
    return true;
}

// A mesh that the scene reader would refuse or the intro would never draw.
static const char* mesh_Fault(const Scene& s, const Mesh& m, const std::vector<int>& placed)
{
    static const size_t kTextured = 3;   // the intro binds textures to the first three materials
    size_t mat = 0;
    while (mat < s.materials.size() && s.materials[mat] != m.material) mat++;
    for (const Mesh* other = s.meshes.data(); other != &m; other++)
        if (other->name == m.name) return "has the name of an earlier mesh";
    if (m.rot.empty()) return "has no rotation key (its rest orientation)";
    if (mat == s.materials.size()) return "names a material the scene does not define";
    if (mat >= kTextured) return "names a material after the first three, which alone get textures";
    if (m.vertices.size() > 0xFFFF || m.faces.size() / 3 > 0xFFFF) return "has more than 65535 vertices or faces";
    if (!placed[&m - s.meshes.data()]) return "hangs under no top-level mesh (its parent is no mesh's node)";
    return nullptr;
}

// Which meshes the keyframer hierarchy reaches from the top level.
static std::vector<int> placed_Meshes(const Scene& s)
{
    std::vector<int> placed(s.meshes.size(), 0);
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < s.meshes.size(); i++) {
            const Mesh& m = s.meshes[i];
            bool under = m.parent == 0xFFFF;
            for (size_t j = 0; j < s.meshes.size() && !under; j++) under = placed[j] && s.meshes[j].id == m.parent;
            if (under && !placed[i]) placed[i] = grew = true;
        }
    }
    return placed;
}

static bool check(const char* path, const Scene& s)
{
    if (s.meshes.empty()) {
        fprintf(stderr, "3dswrite: %s: the scene has no mesh\n", path);
        return false;
    }
    std::vector<int> placed = placed_Meshes(s);
    for (const Mesh& m : s.meshes) {
        if (const char* fault = mesh_Fault(s, m, placed)) {
            fprintf(stderr, "3dswrite: %s: mesh '%s' %s\n", path, m.name.c_str(), fault);
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: 3dswrite DESC OUT\n");
        return 2;
    }
    Scene s;
    if (!parse(argv[1], s) || !check(argv[1], s)) return 1;
    std::string bytes = scene_Bytes(s);
    FILE* f = fopen(argv[2], "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
        fprintf(stderr, "3dswrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
