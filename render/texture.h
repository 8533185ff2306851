// Screen-space fillers of the 3D object renderer: triangles in flat, glenz,
// Gouraud and three textured modes, and an additive antialiased line, all
// drawn into one 8-bit target set beforehand with tex_Init. Vertices are
// float pairs (x column, y row); texture coordinates likewise (u, v) in a
// 256 by 256 map. Only the low byte of a colour or vertex intensity counts.
#pragma once

// Sets the target and maps for the primitives that follow; keeps the pointers.
void tex_Init(int xres, int yres, int shading, unsigned char* out, unsigned char* tex, unsigned char* phong,
              int* bump);

void tex_Line(float* p0, float* p1, int intensity);    // adds a Wu line, clamped to 0..255
void tex_Flat(float* a, float* b, float* c, int colour);
void tex_Glenz(float* a, float* b, float* c, int colour);   // averages with what lies beneath
void tex_Gouraud(float* a, float* b, float* c, int ia, int ib, int ic, int colour);
void tex_Texture(float* a, float* b, float* c, float* ta, float* tb, float* tc, int colour);
void tex_GouraudTexture(float* a, float* b, float* c, float* ta, float* tb, float* tc, int ia, int ib, int ic);
// Texture plus phong map; with a bump table the phong fetch is displaced.
void tex_PhongTexture(float* a, float* b, float* c, float* ta, float* tb, float* tc, float* pa, float* pb,
                      float* pc, int colour);
