// Scene renderer. Per frame: the camera from its position and target tracks,
// the world matrix of every object down the hierarchy, then per object the
// object-to-screen matrix, the frustum in object space and the faces that
// face the eye, sorted into a binary tree by depth (nodes from a pool sized
// by s3d_Init, nothing allocated per frame) and drawn far to near.
#include "s3d.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "load3ds.h"
#include "raster09.h"
#include "track.h"

Scene3DS* s3d_Scenes[s3d_Slots];

static const int kWidth = 640, kHeight = 480;
static const float kFov = 0.9f;
static const float kScale = 576.0f;   // kWidth * kFov: screen units per camera unit at depth 1
static const int kMaxDepth = 64;       // hierarchy depth; the reader accepts no deeper tree

static SortNode* s3d_Pool;
static SortNode** s3d_Stack;          // the in-order walk of s3d_DrawTree, as deep as the pool
static int s3d_PoolSize, s3d_PoolUsed;
static RasterVertex s3d_Vertex[3];
static RasterCell s3d_Cell[3];

static bool grow_Pool(int faces)
{
    if (s3d_Pool && s3d_PoolSize >= faces) return true;
    free(s3d_Pool);
    free(s3d_Stack);
    int n = faces > 0 ? faces : 1;
    s3d_Pool = (SortNode*)malloc(n * sizeof(SortNode));
    s3d_Stack = (SortNode**)malloc(n * sizeof(SortNode*));
    s3d_PoolSize = s3d_Pool && s3d_Stack ? n : 0;
    return s3d_PoolSize > 0;
}

void s3d_Init(int slot, const char* path, unsigned char* tex0, unsigned char* tex1, unsigned char* tex2,
              unsigned char* output)
{
    if (slot < 0 || slot >= s3d_Slots) return;
    raster09::raster_Init(kWidth, kHeight, output);
    raster09::raster_SetFOV(kFov, kFov);
    free_3DS(s3d_Scenes[slot]);
    Scene3DS* s = s3d_Scenes[slot] = load_3DS(path);
    if (!s) return;
    unsigned char* tex[3] = {tex0, tex1, tex2};
    for (int i = 0; i < s->materialCount && i < 3; i++) s->materials[i].texture = tex[i];
    if (!grow_Pool(s->faceCount)) {
        free_3DS(s);
        s3d_Scenes[slot] = nullptr;
    }
}

static void copy_Matrix(const Matrix* src, Matrix* dst)
{
    *dst = *src;
}

static void vec_Normalise(float* v)
{
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; i++) v[i] /= len;
}

void s3d_CameraMatrix(Camera3DS* c, float frame)
{
    float p[3], t[3];
    spline_Eval(&c->position, frame, &p[0], &p[1], &p[2], nullptr);
    spline_Eval(&c->target, frame, &t[0], &t[1], &t[2], nullptr);
    float f[3] = {t[0] - p[0], t[1] - p[1], t[2] - p[2]};
    float len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (!(len > 0) || !std::isfinite(len)) return;   // eye on the target: keep the last camera
    for (float& v : f) v /= len;
    Matrix& m = c->camera;
    float r[3] = {m[0], m[1], m[2]}, u[3];
    float h = f[2] * f[2] + f[0] * f[0], s = std::sqrt(h);
    if (s > 0 && std::isfinite(1 / s)) {
        r[0] = -f[2] / s, r[1] = 0, r[2] = f[0] / s;
        u[0] = f[0] * f[1], u[1] = -h, u[2] = f[1] * f[2];
    } else {
        // Looking straight along Y: the right vector of the last frame stays.
        u[0] = f[1] * r[2] - f[2] * r[1];
        u[1] = f[2] * r[0] - f[0] * r[2];
        u[2] = f[0] * r[1] - f[1] * r[0];
    }
    vec_Normalise(u);
    const float* rows[4] = {r, u, f, p};
    for (int i = 0; i < 4; i++) {
        m[i * 4 + 0] = rows[i][0];
        m[i * 4 + 1] = rows[i][1];
        m[i * 4 + 2] = rows[i][2];
        m[i * 4 + 3] = i == 3 ? 1.0f : 0.0f;
    }
}

// World matrices of a sibling chain and, below each, of its children.
static void s3d_Hierarchy(HierNode* node, const Matrix* parent, float frame, int depth)
{
    if (!(frame >= 0)) frame = 0;
    for (; node && depth < kMaxDepth; node = node->sibling) {
        Object3DS* o = node->object;
        float pos[3], R[9];
        spline_Eval(&o->position, frame, &pos[0], &pos[1], &pos[2], nullptr);
        spline_Eval(&o->rotation, frame, nullptr, nullptr, nullptr, R);
        Matrix L, world;
        copy_Matrix(parent, &world);
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) L[r * 4 + c] = R[c * 3 + r];
            L[r * 4 + 3] = 0;
        }
        L[12] = pos[0], L[13] = pos[1], L[14] = pos[2], L[15] = 1;
        mul_Matrix(&world, &L);
        mul_Matrix(&world, &o->base);
        copy_Matrix(&world, &o->world);
        if (node->child) s3d_Hierarchy(node->child, &world, frame, depth + 1);
    }
}

int s3d_Shade(float cosine)
{
    double v = (double)(cosine * cosine) * 255.0;
    int t = v < 2147483647.0 ? (int)v : 0;   // NaN and overflow give no darkening term
    return 255 - t;
}

SortNode* s3d_InsertFace(SortNode* root, SortNode* node)
{
    SortNode** at = &root;
    while (*at) at = node->depth <= (*at)->depth ? &(*at)->right : &(*at)->left;
    *at = node;
    return root;
}

static void draw_Node(const SortNode* n)
{
    const Vertex3DS* c[3] = {n->face->c1, n->face->c2, n->face->c3};
    for (int i = 0; i < 3; i++) {
        RasterVertex& v = s3d_Vertex[i];
        v.x = c[i]->x, v.y = c[i]->y, v.z = c[i]->z;
        v.u = c[i]->u, v.v = c[i]->v;
    }
    raster09::raster_SetObject(&n->object->world, n->object->planes);
    raster09::raster_TexturePolygon(&s3d_Cell[0], n->texture, s3d_Shade(n->cosine));
}

// In order: greater depths first, equal depths in the order inserted.
static void s3d_DrawTree(SortNode* node)
{
    int top = 0;
    while (node || top > 0) {
        for (; node; node = node->left) s3d_Stack[top++] = node;
        node = s3d_Stack[--top];
        draw_Node(node);
        node = node->right;
    }
}

// Sorts the faces of one object that face the eye into the tree.
static void collect_Faces(Scene3DS* s, Object3DS* o, const Matrix& V, const Matrix& W)
{
    float ex = W[12], ey = W[13], ez = W[14];
    for (int j = 0; j < o->faceCount; j++) {
        Face3DS* f = &o->faces[j];
        if (f->nx * ex + f->ny * ey + f->nz * ez + f->d >= 0) continue;
        if (f->material < 0 || !s->materials[f->material].texture || s3d_PoolUsed >= s3d_PoolSize) continue;
        SortNode* n = &s3d_Pool[s3d_PoolUsed++];
        n->depth = 0;
        for (const Vertex3DS* c : {f->c1, f->c2, f->c3}) n->depth += c->x * V[2] + c->y * V[6] + c->z * V[10];
        n->depth += 3 * V[14];
        n->cosine = f->nx * W[8] + f->ny * W[9] + f->nz * W[10];
        n->face = f;
        n->object = o;
        n->texture = s->materials[f->material].texture;
        n->left = n->right = nullptr;
        s->sortRoot = s3d_InsertFace(s->sortRoot, n);
    }
}

void s3d_Render(int slot, float frame)
{
    Scene3DS* s = slot >= 0 && slot < s3d_Slots ? s3d_Scenes[slot] : nullptr;
    if (!s) return;
    s3d_Cell[0] = {&s3d_Vertex[0], &s3d_Cell[1]};
    s3d_Cell[1] = {&s3d_Vertex[1], &s3d_Cell[2]};
    s3d_Cell[2] = {&s3d_Vertex[2], nullptr};
    s3d_PoolUsed = 0;
    s->sortRoot = nullptr;
    Camera3DS* cam = &s->cameras[0];
    s3d_CameraMatrix(cam, frame);
    invert_Matrix(&cam->camera, &cam->view);
    Matrix identity;
    init_Matrix(&identity);
    s3d_Hierarchy(s->root, &identity, frame, 0);
    for (int i = 0; i < s->objectCount; i++) {
        Object3DS* o = &s->objects[i];
        o->id = i;
        if (o->parent != -1) continue;   // outside the hierarchy: it has no world matrix
        Matrix V, W;
        copy_Matrix(&cam->view, &V);
        mul_Matrix(&V, &o->world);
        if (!invert_Matrix(&V, &W)) continue;
        copy_Matrix(&W, &o->cameraToObject);
        for (int r = 0; r < 4; r++) {
            V[r * 4 + 0] *= kScale;
            V[r * 4 + 1] *= kScale;
        }
        copy_Matrix(&V, &o->world);
        raster09::raster_Update(&W, o->planes);
        collect_Faces(s, o, V, W);
    }
    if (s->sortRoot) s3d_DrawTree(s->sortRoot);
}

void s3d_Free(int slot)
{
    if (slot < 0 || slot >= s3d_Slots) return;
    free(s3d_Pool);
    free(s3d_Stack);
    s3d_Pool = nullptr;
    s3d_Stack = nullptr;
    s3d_PoolSize = 0;
    free_3DS(s3d_Scenes[slot]);
    s3d_Scenes[slot] = nullptr;
}
