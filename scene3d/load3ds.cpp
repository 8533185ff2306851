// 3DS scene reader. Chunks are looked up in one table; a row says whether the
// chunk is a container and which handler reads its own data. The first walk
// only counts objects, cameras and materials, the second fills the arrays;
// a post-pass moves meshes into object space, prepares the tracks, computes
// face planes and links the hierarchy. Every count is checked against the
// chunk that holds it and every index against its array.
#include "load3ds.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "track.h"

static const int kNameSize = 64;
static const int kMaxDepth = 64;   // chunk nesting and hierarchy depth accepted

// Reader state, one load at a time.
static Scene3DS* c3ds_Scene;
static int c3ds_Counting;
static int c3ds_NextObject, c3ds_NextCamera, c3ds_NextMaterial;
static Object3DS* c3ds_Object;
static char c3ds_Name[kNameSize];
static char c3ds_TrackName[kNameSize];
static uint16_t c3ds_NodeId;
static uint16_t c3ds_FaceCount;
static int c3ds_OwnerKind;
static int c3ds_Owner = -1;
static int c3ds_Depth;
static long c3ds_FileSize;

// The first object, camera and material of each name filled so far. Chunks
// refer to them by name; looking each name up by a scan of all records
// would make the work grow with the product of the two counts.
struct NameIndex {
    std::unordered_map<std::string, int> first;
    void add(const char* name, int i) { first.emplace(name, i); }
    int find(const char* name) const
    {
        auto it = first.find(name);
        return it == first.end() ? -1 : it->second;
    }
};
static NameIndex c3ds_ObjectNames, c3ds_CameraNames, c3ds_MaterialNames;

static int c3ds_ReadChunks(FILE* f, long end);

enum { OWNER_NODE = 0, OWNER_TARGET = 2, OWNER_CAMERA = 3, OWNER_OBJECT = 4 };

static bool read_Bytes(FILE* f, void* p, size_t n)
{
    return fread(p, 1, n, f) == n;
}

static bool read_U16(FILE* f, uint16_t* v)
{
    unsigned char b[2];
    if (!read_Bytes(f, b, 2)) return false;
    *v = (uint16_t)(b[0] | b[1] << 8);
    return true;
}

static bool read_U32(FILE* f, uint32_t* v)
{
    unsigned char b[4];
    if (!read_Bytes(f, b, 4)) return false;
    *v = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    return true;
}

static bool read_Floats(FILE* f, float* v, int n)
{
    for (int i = 0; i < n; i++) {
        uint32_t u;
        if (!read_U32(f, &u)) return false;
        memcpy(&v[i], &u, 4);
    }
    return true;
}

// A NUL-terminated name: at most 63 characters are kept; a longer name
// gives up after its 64th byte and reading goes on from there.
static bool read_Name(FILE* f, char* buf)
{
    for (int i = 0; i < kNameSize; i++) {
        int c = fgetc(f);
        if (c == EOF) return false;
        if (c == 0 || i == kNameSize - 1) {
            buf[i] = 0;
            return true;
        }
        buf[i] = (char)c;
    }
    return true;
}

static bool skip_Bytes(FILE* f, long n)
{
    unsigned char scratch[256];
    while (n > 0) {
        size_t part = n > (long)sizeof scratch ? sizeof scratch : (size_t)n;
        if (!read_Bytes(f, scratch, part)) return false;
        n -= (long)part;
    }
    return true;
}

// Skips a run whose size a count in the file sets, by seeking: such a run may
// reach far past its chunk, and reading it there would read again what the
// walk reads after the chunk. Fails where the file ends first, as a read would.
static bool skip_Run(FILE* f, long n)
{
    long p = ftell(f);
    return p >= 0 && n <= c3ds_FileSize - p && fseek(f, p + n, SEEK_SET) == 0;
}

// Whether `count` items of `size` bytes fit between the stream and end.
static bool fits(FILE* f, long end, long count, long size)
{
    return count * size <= end - ftell(f);
}

static char* copy_Name(const char* name)
{
    size_t n = strlen(name) + 1;
    char* s = (char*)malloc(n);
    if (s) memcpy(s, name, n);
    return s;
}

// --- handlers: each reads its chunk's own data; 1 is success ----------------

template <int N>
static int c3ds_Skip(FILE* f, long)
{
    return skip_Bytes(f, N) ? 1 : -1;
}

static int c3ds_NoOp(FILE*, long)
{
    return 1;
}

static int c3ds_ObjectBlock(FILE* f, long)
{
    return read_Name(f, c3ds_Name) ? 1 : -1;
}

static int c3ds_TriMesh(FILE*, long)
{
    if (c3ds_Counting) {
        c3ds_Scene->objectCount++;
        return 1;
    }
    if (c3ds_NextObject >= c3ds_Scene->objectCount) return -1;
    c3ds_ObjectNames.add(c3ds_Name, c3ds_NextObject);
    c3ds_Object = &c3ds_Scene->objects[c3ds_NextObject++];
    c3ds_Object->name = copy_Name(c3ds_Name);
    return c3ds_Object->name ? 1 : -1;
}

static int c3ds_VertexList(FILE* f, long end)
{
    uint16_t n;
    if (!read_U16(f, &n) || !fits(f, end, n, 12)) return -1;
    Object3DS* o = c3ds_Object;
    if (!c3ds_Counting) {
        if (!o || o->vertices) return -1;   // before its Tri-Mesh, or a second list
        o->vertices = (Vertex3DS*)calloc(n ? n : 1, sizeof(Vertex3DS));
        if (!o->vertices) return -1;
        o->vertexCount = n;
    }
    for (int i = 0; i < n; i++) {
        float p[3];
        if (!read_Floats(f, p, 3)) return -1;
        if (c3ds_Counting) continue;
        o->vertices[i].x = p[0];
        o->vertices[i].y = p[2];
        o->vertices[i].z = p[1];
    }
    return 1;
}

static int c3ds_VertexFlags(FILE* f, long)
{
    uint16_t n;
    return read_U16(f, &n) && skip_Run(f, 2L * n) ? 1 : -1;
}

static int c3ds_FaceList(FILE* f, long end)
{
    uint16_t n;
    if (!read_U16(f, &n) || !fits(f, end, n, 8)) return -1;
    c3ds_FaceCount = n;
    Object3DS* o = c3ds_Object;
    if (!c3ds_Counting) {
        if (!o) return -1;
        free(o->faces);
        o->faceCount = 0;
        o->faces = (Face3DS*)calloc(n ? n : 1, sizeof(Face3DS));
        if (!o->faces) return -1;
        o->faceCount = n;
    }
    for (int i = 0; i < n; i++) {
        uint16_t a, b, c, flags;
        if (!read_U16(f, &a) || !read_U16(f, &b) || !read_U16(f, &c) || !read_U16(f, &flags)) return -1;
        if (c3ds_Counting) continue;
        if (a >= o->vertexCount || b >= o->vertexCount || c >= o->vertexCount) return -1;
        Face3DS* face = &o->faces[i];
        face->material = -1;
        face->c1 = &o->vertices[a];
        face->c2 = &o->vertices[c];
        face->c3 = &o->vertices[b];
    }
    return 1;
}

static int c3ds_FaceMaterial(FILE* f, long end)
{
    char name[kNameSize];
    uint16_t n;
    if (!read_Name(f, name) || !read_U16(f, &n) || !fits(f, end, n, 2)) return -1;
    int material = -1;
    if (!c3ds_Counting) {
        if (!c3ds_Object) return -1;
        material = c3ds_MaterialNames.find(name);
    }
    for (int i = 0; i < n; i++) {
        uint16_t face;
        if (!read_U16(f, &face)) return -1;
        if (c3ds_Counting) continue;
        if (face >= c3ds_Object->faceCount) return -1;
        c3ds_Object->faces[face].material = material;
    }
    return 1;
}

static int c3ds_MappingsList(FILE* f, long end)
{
    uint16_t n;
    if (!read_U16(f, &n) || !fits(f, end, n, 8)) return -1;
    if (!c3ds_Counting && (!c3ds_Object || n > c3ds_Object->vertexCount)) return -1;
    for (int i = 0; i < n; i++) {
        float uv[2];
        if (!read_Floats(f, uv, 2)) return -1;
        if (c3ds_Counting) continue;
        c3ds_Object->vertices[i].u = uv[0];
        c3ds_Object->vertices[i].v = 1 - uv[1];
    }
    return 1;
}

// Four bytes per face of the last Face list, whatever the chunk's length.
static int c3ds_Smoothings(FILE* f, long)
{
    return skip_Run(f, 4L * c3ds_FaceCount) ? 1 : -1;
}

static int c3ds_MeshMatrix(FILE* f, long)
{
    float m[12];
    if (!read_Floats(f, m, 12)) return -1;
    if (c3ds_Counting) return 1;
    if (!c3ds_Object) return -1;
    // File rows X, Y, Z, O with y and z exchanged in rows and columns.
    static const int row[4] = {0, 2, 1, 3};
    Matrix& b = c3ds_Object->base;
    for (int r = 0; r < 4; r++) {
        const float* s = &m[row[r] * 3];
        b[r * 4 + 0] = s[0];
        b[r * 4 + 1] = s[2];
        b[r * 4 + 2] = s[1];
        b[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
    }
    return 1;
}

static int c3ds_Camera(FILE* f, long)
{
    if (!skip_Bytes(f, 32)) return -1;
    if (c3ds_Counting) {
        c3ds_Scene->cameraCount++;
        return 1;
    }
    if (c3ds_NextCamera >= c3ds_Scene->cameraCount) return -1;
    c3ds_CameraNames.add(c3ds_Name, c3ds_NextCamera);
    Camera3DS* c = &c3ds_Scene->cameras[c3ds_NextCamera++];
    c->name = copy_Name(c3ds_Name);
    return c->name ? 1 : -1;
}

static int c3ds_MaterialName(FILE* f, long)
{
    if (!read_Name(f, c3ds_Name)) return -1;
    if (c3ds_Counting) {
        c3ds_Scene->materialCount++;
        return 1;
    }
    if (c3ds_NextMaterial >= c3ds_Scene->materialCount) return -1;
    c3ds_MaterialNames.add(c3ds_Name, c3ds_NextMaterial);
    Material3DS* m = &c3ds_Scene->materials[c3ds_NextMaterial++];
    m->name = copy_Name(c3ds_Name);
    return m->name ? 1 : -1;
}

static int c3ds_MapFilename(FILE* f, long)
{
    char name[kNameSize];
    return read_Name(f, name) ? 1 : -1;
}

static int c3ds_Frames(FILE* f, long)
{
    uint32_t first, last;
    if (!read_U32(f, &first) || !read_U32(f, &last)) return -1;
    c3ds_Scene->firstFrame = (int)first;
    c3ds_Scene->lastFrame = (int)last;
    return 1;
}

static int c3ds_ObjectNumber(FILE* f, long)
{
    return read_U16(f, &c3ds_NodeId) ? 1 : -1;
}

static int owned_Walk(FILE* f, long end, int kind)
{
    c3ds_OwnerKind = kind;
    return c3ds_ReadChunks(f, end);
}

static int c3ds_TrackInfo(FILE* f, long end)
{
    return owned_Walk(f, end, OWNER_NODE);
}

static int c3ds_CameraTrack(FILE* f, long end)
{
    return owned_Walk(f, end, OWNER_CAMERA);
}

static int c3ds_TargetTrack(FILE* f, long end)
{
    return owned_Walk(f, end, OWNER_TARGET);
}

static int c3ds_TrackObjName(FILE* f, long)
{
    uint16_t parent;
    if (!read_Name(f, c3ds_TrackName) || !skip_Bytes(f, 4) || !read_U16(f, &parent)) return -1;
    if (c3ds_Counting) return 1;
    if (c3ds_OwnerKind != OWNER_NODE) {
        c3ds_Owner = c3ds_CameraNames.find(c3ds_TrackName);
        return 1;
    }
    c3ds_Owner = c3ds_ObjectNames.find(c3ds_TrackName);
    if (c3ds_Owner >= 0) {
        Object3DS* o = &c3ds_Scene->objects[c3ds_Owner];
        o->id = c3ds_NodeId;
        o->parent = parent;
    }
    c3ds_OwnerKind = OWNER_OBJECT;
    return 1;
}

// The 14-byte track header; its bytes 10 and 11 hold the key count.
static bool read_TrackHeader(FILE* f, uint16_t* count)
{
    unsigned char h[14];
    if (!read_Bytes(f, h, 14)) return false;
    *count = (uint16_t)(h[10] | h[11] << 8);
    return true;
}

int c3ds_ReadKey(FILE* f, uint16_t* frame)
{
    uint32_t number;
    uint16_t flags;
    if (!read_U32(f, &number) || !read_U16(f, &flags)) return -1;
    if (flags & 0x18) return -1;   // ease to and from carry floats this reader does not read
    *frame = (uint16_t)number;
    for (int bit = 0; bit < 3; bit++)
        if (flags & (1 << bit) && !skip_Bytes(f, 4)) return -1;
    return 1;
}

// Keys of a track that nothing keeps: a key header and `size` bytes each.
template <int SIZE>
static int c3ds_SkipTrack(FILE* f, long end)
{
    uint16_t n, frame;
    if (!read_TrackHeader(f, &n) || !fits(f, end, n, 6 + SIZE)) return -1;
    for (int i = 0; i < n; i++)
        if (c3ds_ReadKey(f, &frame) != 1 || !skip_Bytes(f, SIZE)) return -1;
    return 1;
}

// The track that the current owner's keys go to, or null to drop them.
static Track3DS* owner_Track(bool rotation)
{
    if (c3ds_Counting || c3ds_Owner < 0) return nullptr;
    if (c3ds_OwnerKind == OWNER_OBJECT && c3ds_Owner < c3ds_Scene->objectCount) {
        Object3DS* o = &c3ds_Scene->objects[c3ds_Owner];
        return rotation ? &o->rotation : &o->position;
    }
    if (rotation || c3ds_Owner >= c3ds_Scene->cameraCount) return nullptr;
    if (c3ds_OwnerKind == OWNER_TARGET) return &c3ds_Scene->cameras[c3ds_Owner].target;
    if (c3ds_OwnerKind == OWNER_CAMERA) return &c3ds_Scene->cameras[c3ds_Owner].position;
    return nullptr;
}

static bool start_Track(Track3DS* t, int n)
{
    free(t->keys);
    t->count = 0;
    t->keys = (TrackKey*)calloc(n ? n : 1, sizeof(TrackKey));
    if (!t->keys) return false;
    t->count = n;
    t->loop = t->loop2 = 1;
    return true;
}

static int read_Keys(FILE* f, long end, bool rotation)
{
    uint16_t n, frame;
    int values = rotation ? 4 : 3;
    if (!read_TrackHeader(f, &n) || !fits(f, end, n, 6 + 4 * values)) return -1;
    Track3DS* t = owner_Track(rotation);
    if (t && !start_Track(t, n)) return -1;
    for (int i = 0; i < n; i++) {
        float v[4];
        if (c3ds_ReadKey(f, &frame) != 1 || !read_Floats(f, v, values)) return -1;
        if (!t) continue;
        TrackKey* k = &t->keys[i];
        k->frame = frame;
        if (!rotation) {
            k->x = v[0];
            k->y = v[2];
            k->z = v[1];
            continue;
        }
        float theta = -v[0];
        k->angle = theta;
        k->ax = v[1];
        k->ay = v[3];
        k->az = v[2];
        double s = std::sin(theta / 2.0);
        k->w = (float)std::cos(theta / 2.0);
        k->x = (float)(k->ax * s);
        k->y = (float)(k->ay * s);
        k->z = (float)(k->az * s);
    }
    return 1;
}

static int c3ds_PositionKeys(FILE* f, long end)
{
    return read_Keys(f, end, false);
}

static int c3ds_RotationKeys(FILE* f, long end)
{
    return read_Keys(f, end, true);
}

// --- the chunk table -------------------------------------------------------

typedef int (*ChunkHandler)(FILE* f, long end);

struct ChunkRow {
    uint16_t id;
    const char* label;   // for a reader of this table; nothing prints it
    int container;       // 1: the rest of the chunk is walked as sub-chunks
    ChunkHandler handler;
};

static const ChunkRow c3ds_ChunkTable[80] = {
    {0x0002, "Version", 0, c3ds_Skip<2>},
    {0x0010, "RGB float", 0, c3ds_Skip<12>},
    {0x0011, "RGB byte", 0, c3ds_Skip<3>},
    {0x0012, "RGB byte 2", 0, c3ds_Skip<3>},
    {0x0030, "Amount", 0, c3ds_Skip<2>},
    {0x0100, "Master scale", 0, c3ds_Skip<4>},
    {0xC23D, "Project", 1, nullptr},
    {0x3DAA, "Material Library", 1, nullptr},
    {0x3D3E, "Mesh version", 0, c3ds_Skip<2>},
    {0x4D4D, "Main", 1, nullptr},
    {0x3D3D, "Object Mesh", 1, nullptr},
    {0x1200, "Background color", 1, nullptr},
    {0x2100, "Ambient color", 1, nullptr},
    {0x4000, "Object Block", 1, c3ds_ObjectBlock},
    {0x4100, "Tri-Mesh", 1, c3ds_TriMesh},
    {0x4110, "Vertex list", 0, c3ds_VertexList},
    {0x4111, "Vertex flags", 0, c3ds_VertexFlags},
    {0x4120, "Face list", 1, c3ds_FaceList},
    {0x4130, "Face material", 0, c3ds_FaceMaterial},
    {0x4140, "Mappings list", 0, c3ds_MappingsList},
    {0x4150, "Smoothings", 0, c3ds_Smoothings},
    {0x4160, "Matrix", 0, c3ds_MeshMatrix},
    {0x4165, "Mesh Color", 0, c3ds_NoOp},
    {0x4170, "TxtInfo", 0, c3ds_NoOp},
    {0x4190, "BoxMap", 0, nullptr},
    {0x4600, "Light", 1, c3ds_Skip<12>},
    {0x4610, "Spotlight", 0, c3ds_Skip<20>},
    {0x4700, "Camera", 0, c3ds_Camera},
    {0x4F00, "Hierarchy", 1, nullptr},
    {0x7001, "Viewport info", 0, c3ds_NoOp},
    {0xAFFF, "Material", 1, nullptr},
    {0xA000, "Material name", 0, c3ds_MaterialName},
    {0xA010, "Ambient color", 1, nullptr},
    {0xA020, "Diffuse color", 1, nullptr},
    {0xA030, "Specular color", 1, nullptr},
    {0xA040, "Shiness", 1, nullptr},
    {0xA041, "Shiness strength", 1, nullptr},
    {0xA050, "Transparency", 1, nullptr},
    {0xA052, "Falloff", 1, nullptr},
    {0xA053, "Reflection blur", 1, nullptr},
    {0xA084, "Self illumination", 1, nullptr},
    {0xA081, "Twosided", 0, c3ds_NoOp},
    {0xA083, "TransAdd", 0, c3ds_NoOp},
    {0xA085, "Wire On", 0, c3ds_NoOp},
    {0xA087, "Wire Size", 0, c3ds_Skip<4>},
    {0xA08C, "Soften", 0, c3ds_NoOp},
    {0xA100, "Shading", 0, c3ds_Skip<2>},
    {0xA200, "Texture map", 1, c3ds_NoOp},
    {0xA220, "Reflection map", 1, c3ds_NoOp},
    {0xA230, "Bump map", 1, c3ds_NoOp},
    {0xA252, "Bump amount", 0, c3ds_Skip<2>},
    {0xA300, "Map filename", 0, c3ds_MapFilename},
    {0xA351, "Map flags", 0, c3ds_Skip<2>},
    {0xA353, "Map blurring", 0, c3ds_Skip<4>},
    {0xA354, "Map U scale", 0, c3ds_Skip<4>},
    {0xA356, "Map V scale", 0, c3ds_Skip<4>},
    {0xA358, "Map U offset", 0, c3ds_Skip<4>},
    {0xA35A, "Map V offset", 0, c3ds_Skip<4>},
    {0xA35C, "Map rot angle", 0, c3ds_Skip<4>},
    {0xB000, "Keyframer data", 1, nullptr},
    {0xB001, "Ambient key", 1, nullptr},
    {0xB002, "Track info", 1, c3ds_TrackInfo},
    {0xB008, "Frames", 0, c3ds_Frames},
    {0xB010, "Track obj. name", 0, c3ds_TrackObjName},
    {0xB011, "Dummy name", 0, nullptr},
    {0xB013, "Pivot point", 0, c3ds_Skip<12>},
    {0xB020, "Position keys", 0, c3ds_PositionKeys},
    {0xB025, "Color track", 0, c3ds_SkipTrack<12>},
    {0xB021, "Rotation keys", 0, c3ds_RotationKeys},
    {0xB022, "Scale keys", 0, c3ds_SkipTrack<12>},
    {0xB026, "Morph track", 0, nullptr},
    {0xB029, "Hide track", 0, nullptr},
    {0xB030, "Object number", 0, c3ds_ObjectNumber},
    {0xB003, "Camera track", 1, c3ds_CameraTrack},
    {0xB004, "Camera target track", 1, c3ds_TargetTrack},
    {0xB005, "Pointlight track", 1, nullptr},
    {0xB006, "Pointlight target track", 1, nullptr},
    {0xB007, "Spotlight track", 1, nullptr},
    {0xB023, "FOV track", 0, c3ds_SkipTrack<4>},
    {0xB024, "Roll track", 0, c3ds_SkipTrack<4>},
};

static const ChunkRow* find_Row(uint16_t id)
{
    for (const ChunkRow& row : c3ds_ChunkTable)
        if (row.id == id) return &row;
    return nullptr;
}

// Handles one chunk that ends at `end`; the stream is behind its header.
static int read_Chunk(FILE* f, uint16_t id, long end)
{
    const ChunkRow* row = find_Row(id);
    if (row && row->handler) {
        int r = row->handler(f, end);
        if (r != 1) return r;
    }
    if (row && row->container) {
        int r = c3ds_ReadChunks(f, end);
        if (r != 1) return r;
    }
    return fseek(f, end, SEEK_SET) == 0 ? 1 : -1;
}

// Walks the chunks from the stream up to `end`. A chunk that claims to run
// past the end of the one holding it (or of the file) ends there: its
// sub-chunks would otherwise be walked again by its parent, and the work
// would double with every such nesting.
static int c3ds_ReadChunks(FILE* f, long end)
{
    if (c3ds_Depth >= kMaxDepth) return -1;
    c3ds_Depth++;
    int result = 1;
    for (long p; result == 1 && (p = ftell(f)) >= 0 && p < end;) {
        uint16_t id;
        uint32_t length;
        if (!read_U16(f, &id) || !read_U32(f, &length) || length == 0) result = -1;
        else result = read_Chunk(f, id, p + (long)length < end ? p + (long)length : end);
        if (result == 1 && ferror(f)) result = -1;
    }
    c3ds_Depth--;
    return result;
}

// --- the whole load ----------------------------------------------------------

static void free_Track(Track3DS* t)
{
    free(t->keys);
}

// Frees a node with its children and its siblings, in a loop however deep
// the tree: a node that has a child hands it the front place, keeping the
// child's siblings as its own children and following it as its sibling;
// a node without a child is freed and its sibling comes next.
void s3d_FreeTree(HierNode* node)
{
    while (node) {
        HierNode* child = node->child;
        if (child) {
            node->child = child->sibling;
            child->sibling = node;
            node = child;
        } else {
            HierNode* next = node->sibling;
            free(node);
            node = next;
        }
    }
}

void free_3DS(Scene3DS* s)
{
    if (!s) return;
    for (int i = 0; s->objects && i < s->objectCount; i++) {
        Object3DS* o = &s->objects[i];
        free(o->vertices);
        free(o->faces);
        free(o->name);
        free_Track(&o->position);
        free_Track(&o->rotation);
    }
    free(s->objects);
    for (int i = 0; s->cameras && i < s->cameraCount; i++) {
        free(s->cameras[i].name);
        free_Track(&s->cameras[i].target);
        free_Track(&s->cameras[i].position);
    }
    free(s->cameras);
    for (int i = 0; s->materials && i < s->materialCount; i++) free(s->materials[i].name);
    free(s->materials);
    s3d_FreeTree(s->root);
    free(s);
}

static int walk_File(FILE* f)
{
    c3ds_Object = nullptr;
    c3ds_Depth = 0;
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    c3ds_FileSize = ftell(f);
    rewind(f);
    return c3ds_ReadChunks(f, c3ds_FileSize);
}

// Moves the mesh into the object's space and keeps its rest rotation.
static bool place_Object(Object3DS* o)
{
    if (o->rotation.count == 0) return false;
    TrackKey* k0 = &o->rotation.keys[0];
    float R[9];
    quat_ToMatrix(k0->w, k0->x, k0->y, k0->z, R);
    Matrix b = o->base, inv;
    b[12] = b[13] = b[14] = 0;
    if (!invert_Matrix(&b, &inv)) return false;
    float ox = o->base[12], oy = o->base[13], oz = o->base[14];
    for (int i = 0; i < o->vertexCount; i++) {
        Vertex3DS* v = &o->vertices[i];
        float x = v->x - ox, y = v->y - oy, z = v->z - oz;
        v->x = x * inv[0] + y * inv[4] + z * inv[8];
        v->y = x * inv[1] + y * inv[5] + z * inv[9];
        v->z = x * inv[2] + y * inv[6] + z * inv[10];
        v->index = i;
    }
    k0->angle = -0.0f;
    k0->ax = k0->ay = k0->az = 0;
    k0->w = 1;
    k0->x = k0->y = k0->z = 0;
    init_Matrix(&o->base);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) o->base[r * 4 + c] = R[c * 3 + r];
    spline_Prepare(&o->position, TRACK_POSITION);
    spline_Prepare(&o->rotation, TRACK_ROTATION);
    return true;
}

// Plane of a face; a face of no area gets the zero plane, which culls it.
static void face_Plane(Face3DS* face)
{
    const Vertex3DS *a = face->c1, *b = face->c2, *c = face->c3;
    double ux = c->x - a->x, uy = c->y - a->y, uz = c->z - a->z;
    double vx = b->x - a->x, vy = b->y - a->y, vz = b->z - a->z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    face->nx = face->ny = face->nz = face->d = 0;
    if (!(len > 0) || !std::isfinite(len)) return;
    face->nx = (float)(nx / len);
    face->ny = (float)(ny / len);
    face->nz = (float)(nz / len);
    face->d = -(face->nx * a->x + face->ny * a->y + face->nz * a->z);
}

// The objects whose parent is `id`, as a sibling chain in file order, each
// with its children; null on none. As in a recursive walk, a node's children
// are built before its next sibling, and each place takes the first object
// in file order, not yet placed, whose parent id it asks for: the front of
// that id's list. The places still to fill are kept on a stack of our own;
// a tree deeper than kMaxDepth fails (*ok = false).
static HierNode* c3ds_BuildTree(Scene3DS* s, int id, bool* ok)
{
    std::unordered_map<int, int> first;   // parent id -> its first object not yet placed
    std::vector<int> next(s->objectCount, -1);
    for (int i = s->objectCount - 1; i >= 0; i--) {
        auto it = first.find(s->objects[i].parent);
        if (it != first.end()) next[i] = it->second;
        first[s->objects[i].parent] = i;
    }
    struct Place {
        HierNode** node;
        int parent, depth;
    };
    HierNode* top = nullptr;
    std::vector<Place> places = {{&top, id, 0}};
    while (!places.empty()) {
        Place at = places.back();
        places.pop_back();
        auto front = first.find(at.parent);
        if (front == first.end() || front->second < 0) continue;
        int i = front->second;
        front->second = next[i];
        HierNode* n = at.depth < kMaxDepth ? (HierNode*)calloc(1, sizeof(HierNode)) : nullptr;
        if (!n) {
            *ok = false;
            break;
        }
        Object3DS* o = &s->objects[i];
        n->object = o;
        o->parent = -1;
        *at.node = n;
        places.push_back({&n->sibling, at.parent, at.depth});
        places.push_back({&n->child, o->id, at.depth + 1});
    }
    return top;
}

static bool post_Pass(Scene3DS* s)
{
    s->faceCount = 0;
    for (int i = 0; i < s->cameraCount; i++) {
        spline_Prepare(&s->cameras[i].target, TRACK_POSITION);
        spline_Prepare(&s->cameras[i].position, TRACK_POSITION);
        init_Matrix(&s->cameras[i].camera);
    }
    for (int i = 0; i < s->objectCount; i++) {
        Object3DS* o = &s->objects[i];
        if (!place_Object(o)) return false;
        for (int j = 0; j < o->faceCount; j++) face_Plane(&o->faces[j]);
        s->faceCount += o->faceCount;
    }
    bool ok = true;
    s->root = c3ds_BuildTree(s, 0xFFFF, &ok);
    return ok && s->root && s->cameraCount > 0;
}

static Scene3DS* load_Stream(FILE* f)
{
    Scene3DS* s = (Scene3DS*)calloc(1, sizeof(Scene3DS));
    if (!s) return nullptr;
    c3ds_Scene = s;
    c3ds_Counting = 1;
    bool ok = walk_File(f) == 1;
    if (ok) {
        s->materials = (Material3DS*)calloc(s->materialCount + 1, sizeof(Material3DS));
        s->objects = (Object3DS*)calloc(s->objectCount + 1, sizeof(Object3DS));
        s->cameras = (Camera3DS*)calloc(s->cameraCount + 1, sizeof(Camera3DS));
        ok = s->materials && s->objects && s->cameras;
    }
    if (ok) {
        c3ds_Counting = 0;
        c3ds_NextObject = c3ds_NextCamera = c3ds_NextMaterial = 0;
        ok = walk_File(f) == 1 && post_Pass(s);
    }
    c3ds_Scene = nullptr;
    c3ds_Object = nullptr;
    c3ds_ObjectNames = c3ds_CameraNames = c3ds_MaterialNames = {};
    if (ok) return s;
    free_3DS(s);
    return nullptr;
}

Scene3DS* load_3DS(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) return nullptr;
    Scene3DS* s = load_Stream(f);
    fclose(f);
    return s;
}

Scene3DS* load_3DS_Memory(const void* data, size_t size)
{
    static const char none = 0;
    FILE* f = fmemopen(size ? (void*)data : (void*)&none, size ? size : 1, "rb");
    if (!f) return nullptr;
    Scene3DS* s = size ? load_Stream(f) : nullptr;
    fclose(f);
    return s;
}
