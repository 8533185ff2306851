// BSP world renderer: loads worlds (vertices, then a pre-order BSP tree of
// triangles with planes and lightmap corners) into scene slots and draws a
// slot along its keyframer path, back to front from the eye. The loader
// checks every read, index and node, and limits the tree depth so that
// neither loading nor drawing can recurse without bound. Each lightmap is
// decoded once per world, however many polygons name it.
#include "view.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "dat.h"
#include "fatal.h"
#include "raster.h"

World* world[kSceneSlots];
KeyFramer* framer[kSceneSlots];
int fov[kSceneSlots];
int actual_id;

// Deeper trees are refused: far beyond any sensible BSP, and well inside the
// stack for both the loader and the renderer.
static const int kMaxDepth = 512;

static int read_Bytes(FILE* f, void* p, size_t n)
{
    return fread(p, 1, n, f) == n;
}

static int read_Int(FILE* f, int* v)
{
    uint8_t b[4];
    if (!read_Bytes(f, b, 4)) return 0;
    *v = (int)(b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24);
    return 1;
}

static int read_Float(FILE* f, float* v)
{
    int bits;
    if (!read_Int(f, &bits)) return 0;
    memcpy(v, &bits, 4);
    return 1;
}

Gfx* load_Lightmap(int L)
{
    char name[32];
    snprintf(name, sizeof name, "map%04lld.png", actual_id * 1000LL + L);   // no overflow for any L
    return gfx_Load(name);
}

// A world's lightmaps by number, each decoded at the first polygon that
// names it and shared by all the others; a missing picture is remembered
// as null, so it is not looked for again either.
struct WorldLightmaps {
    std::unordered_map<int, Gfx*> byNumber;
};

static Gfx* lightmap_Of(World* w, int L)
{
    auto [at, first] = w->lightmaps->byNumber.try_emplace(L, nullptr);
    if (first) at->second = load_Lightmap(L);
    return at->second;
}

static void free_Lightmaps(WorldLightmaps* maps)
{
    if (!maps) return;
    for (auto& [L, image] : maps->byNumber)
        if (image) gfx_Done(image);
    delete maps;
}

static VertexRef* add_vertex(VertexRef* next, int u, int v, WorldVertex* vertex)
{
    VertexRef* r = (VertexRef*)plg_Alloc(sizeof(VertexRef));
    r->u = u;
    r->v = v;
    r->vertex = vertex;
    r->next = next;
    return r;
}

static BspCell* add_polygon(BspCell* next, BspPolygon* p)
{
    BspCell* c = (BspCell*)plg_Alloc(sizeof(BspCell));
    c->polygon = p;
    c->next = next;
    return c;
}

static void free_Polygon(BspPolygon* p)
{
    for (VertexRef* r = p->corners; r;) {
        VertexRef* n = r->next;
        free(r);
        r = n;
    }
    free(p);   // its lightmap is the world's
}

static void free_Node(BspNode* node)
{
    if (!node) return;
    for (BspCell* c = node->polygons; c;) {
        BspCell* n = c->next;
        free_Polygon(c->polygon);
        free(c);
        c = n;
    }
    free_Node(node->front);
    free_Node(node->back);
    free(node);
}

// One 64-byte polygon record; null when it is cut short or names a vertex
// the world does not have.
static BspPolygon* read_Polygon(World* w, FILE* f)
{
    int head[3];
    float plane[4];
    int corner[9];
    for (int& v : head)
        if (!read_Int(f, &v)) return nullptr;
    for (float& v : plane)
        if (!read_Float(f, &v)) return nullptr;
    for (int& v : corner)
        if (!read_Int(f, &v)) return nullptr;
    for (int i = 0; i < 3; i++)
        if (corner[i * 3 + 2] < 0 || corner[i * 3 + 2] >= w->count) return nullptr;
    BspPolygon* p = (BspPolygon*)plg_Alloc(sizeof(BspPolygon));
    p->lightmap = head[0];
    p->width = head[1];
    p->height = head[2];
    p->a = plane[0];
    p->b = plane[1];
    p->c = plane[2];
    p->d = plane[3];
    p->corners = nullptr;
    for (int i = 0; i < 3; i++)
        p->corners = add_vertex(p->corners, corner[i * 3], corner[i * 3 + 1], &w->vertices[corner[i * 3 + 2]]);
    p->image = lightmap_Of(w, p->lightmap);
    return p;
}

// A node's polygons: the first one read leads the list, the others follow
// newest first. 0 when the list is damaged or empty.
static int read_Polygons(World* w, FILE* f, BspNode* node)
{
    for (;;) {
        uint8_t flag;
        if (!read_Bytes(f, &flag, 1)) return 0;
        if (!flag) return node->polygons != nullptr;
        BspPolygon* p = read_Polygon(w, f);
        if (!p) return 0;
        if (!node->polygons)
            node->polygons = add_polygon(nullptr, p);
        else
            node->polygons->next = add_polygon(node->polygons->next, p);
    }
}

static BspNode* read_Node(World* w, FILE* f, int depth)
{
    if (depth > kMaxDepth) return nullptr;
    BspNode* node = (BspNode*)plg_Alloc(sizeof(BspNode));
    node->polygons = nullptr;
    node->front = node->back = nullptr;
    uint8_t front, back;
    if (!read_Polygons(w, f, node) || !read_Bytes(f, &front, 1) || !read_Bytes(f, &back, 1) ||
        (front && !(node->front = read_Node(w, f, depth + 1))) ||
        (back && !(node->back = read_Node(w, f, depth + 1)))) {
        free_Node(node);
        return nullptr;
    }
    return node;
}

BspNode* load_bsp(World* w, FILE* f)
{
    return read_Node(w, f, 0);
}

void free_World(World* w)
{
    if (!w) return;
    free_Node(w->root);
    free_Lightmaps(w->lightmaps);
    free(w->vertices);
    free(w);
}

// Vertices are read in growing blocks, so a count larger than the file
// fails at the end of the data instead of allocating it up front.
static int read_Vertices(World* w, FILE* f)
{
    int room = 0;
    for (int i = 0; i < w->count; i++) {
        if (i == room) {
            room = w->count - i < 4096 || room > w->count / 2 ? w->count : room * 2 + 4096;
            w->vertices = (WorldVertex*)realloc(w->vertices, sizeof(WorldVertex) * (size_t)room);
            if (!w->vertices) plg_Fatal("load_World(): out of memory for %d vertices", w->count);
        }
        WorldVertex* v = &w->vertices[i];
        v->index = i;
        if (!read_Float(f, &v->x) || !read_Float(f, &v->y) || !read_Float(f, &v->z)) return 0;
    }
    return 1;
}

World* read_World(FILE* f)
{
    World* w = (World*)plg_Alloc(sizeof(World));
    memset(w, 0, sizeof *w);
    w->lightmaps = new WorldLightmaps;
    int ok = 1;
    for (float& v : w->eye) ok = ok && read_Float(f, &v);
    for (float& v : w->unused) ok = ok && read_Float(f, &v);
    ok = ok && read_Int(f, &w->count) && w->count >= 0 && read_Vertices(w, f);
    if (ok) w->root = load_bsp(w, f);
    if (!w->root) {
        free_World(w);
        return nullptr;
    }
    return w;
}

World* load_World(const char* name)
{
    FILE* f = dat_OpenFile(name);
    if (!f) return nullptr;
    World* w = read_World(f);
    fclose(f);
    return w;
}

int init_Scene(int id, const char* worldName, const char* keyframerName)
{
    if (id < 0 || id >= kSceneSlots) return 0;
    actual_id = id;
    // A slot loaded again drops what it held: nothing else refers to it.
    free_World(world[id]);
    free_KeyFramer(framer[id]);
    world[id] = load_World(worldName);
    fov[id] = 1;
    framer[id] = load_KeyFramer(keyframerName);
    return world[id] && framer[id];
}

int locate_vertex(BspPolygon* p, float* point)
{
    float dist = p->a * point[0] + p->b * point[1] + p->c * point[2] + p->d;
    if (std::fabs(dist) < 0.01f) return 0;
    return dist > 0 ? 1 : -1;
}


void traverse_bsp(World* w, BspNode* node)
{
    if (!node) return;
    if (locate_vertex(node->polygons->polygon, w->eye) == 1) {
        traverse_bsp(w, node->back);
        for (BspCell* c = node->polygons; c; c = c->next) draw_polygon(c->polygon);
        traverse_bsp(w, node->front);
    } else {
        traverse_bsp(w, node->front);
        for (BspCell* c = node->polygons; c; c = c->next)
            if (locate_vertex(c->polygon, w->eye) == 1) draw_polygon(c->polygon);
        traverse_bsp(w, node->back);
    }
}

// One texel toward `to`, or up when equal.
static int nudge(int from, int to)
{
    return from < to ? from + 1 : from > to ? from - 1 : from + 1;
}

static bool usable_Lightmap(const BspPolygon* p)
{
    const Gfx* g = p->image;
    switch (p->width) {
    case 16: case 32: case 64: case 128: case 256: case 512: break;
    default: return false;
    }
    return g && p->height > 0 && p->height <= raster_MaxTextureHeight && g->width >= p->width && g->height >= p->height;
}

void polygon_Vertices(BspPolygon* p, RasterVertex* v)
{
    int u[3] = {0, 0, 0}, t[3] = {0, 0, 0}, i = 0;
    for (VertexRef* r = p->corners; r && i < 3; r = r->next, i++) {
        v[i].x = r->vertex->x;
        v[i].y = r->vertex->y;
        v[i].z = r->vertex->z;
        u[i] = r->u;
        t[i] = r->v;
    }
    u[1] = nudge(u[1], u[2]);
    u[2] = nudge(u[2], u[1]);
    t[1] = nudge(t[1], t[2]);
    t[2] = nudge(t[2], t[1]);
    for (i = 0; i < 3; i++) {
        v[i].u = (float)u[i];
        v[i].v = (float)t[i];
    }
}

// Every polygon of a world is a triangle, so no world that loads can end the
// show by exhausting the clip arena while it is drawn.
static_assert(raster_ClipBytes(3) < raster_ArenaBytes, "a clipped triangle must fit the clip arena");

void draw_polygon(BspPolygon* p)
{
    static RasterVertex v[3];
    static RasterCell cells[3];
    polygon_Vertices(p, v);
    for (int i = 0; i < 3; i++) {
        cells[i].vertex = &v[i];
        cells[i].next = i < 2 ? &cells[i + 1] : nullptr;
    }
    if (usable_Lightmap(p))
        raster_TexturePolygon(cells, p->width, p->height, p->image->pixels);
    else
        raster_FlatPolygon(cells, 0, 0, nullptr);
}

void run_Scene(int id, float frame, float xfov, float yfov, unsigned char* pixels, int width, int height)
{
    if (id < 0 || id >= kSceneSlots || !world[id] || !framer[id]) return;
    World* w = world[id];
    if (run_KeyFramer(framer[id], &w->worldToCamera, &w->cameraToWorld, frame)) w->camera = 1;
    if (!w->camera) return;   // no frame in range yet: there is no camera to draw with
    invert_Matrix(&w->cameraToWorld, &w->worldToCamera);
    w->eye[0] = w->cameraToWorld[12];
    w->eye[1] = w->cameraToWorld[13];
    w->eye[2] = w->cameraToWorld[14];
    if (raster_Init(pixels, width, height, &w->worldToCamera, &w->cameraToWorld)) return;
    raster_SetFOV(xfov, yfov);
    raster_Update(xfov, yfov);
    traverse_bsp(w, w->root);
}
