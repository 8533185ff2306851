// Matrices and the keyframer camera. A Matrix is 4 by 4 floats used with row
// vectors (a point is (x, y, z, 1) * M, translation in row 3). A keyframer
// is a camera path file: a frame range and tracks of cubic Bezier keys for
// the eye and the point looked at; run_KeyFramer turns a frame number into a
// look-at camera. Keyframers are read whole and checked; a damaged file
// gives null, never a half-read path.
#pragma once

#include <cstdio>

struct Matrix {
    float m[16];
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
};

struct CameraKey {
    float x, y, z;      // position
    float time;
    float ox, oy, oz;   // outgoing control point
    float ix, iy, iz;   // incoming control point
    float end;          // time at which the segment starting here ends
    CameraKey* next;
};

struct KeyTrack {
    char* name;           // null when the file gives none; nothing reads it
    CameraKey* position;  // eye keys
    CameraKey* target;    // keys of the point looked at
};

struct KeyFramer {
    int first;            // frame range, both ends included
    int last;
    int count;            // tracks; only track 0 moves the camera
    KeyTrack** tracks;    // pointer i is record i of one block
};

int invert_Matrix(Matrix* src, Matrix* dst);   // dst = src^-1 of an affine src; 0 (dst kept) when singular
void mul_Matrix(Matrix* a, Matrix* b);         // a = b * a
void init_Matrix(Matrix* m);                   // identity
void move_Matrix(Matrix* m, float x, float y, float z);   // m = T * m
void rotate_Matrix(Matrix* m, float angle, int axis);     // m = R * m, axis 0 x, 1 y, 2 z

CameraKey* Load_KEY();                          // one key list of the file being read; null when empty or damaged
KeyFramer* load_KeyFramer(const char* name);    // the pack member; null when missing or damaged
KeyFramer* read_KeyFramer(FILE* f);             // the same from an open stream (not closed)
void free_KeyFramer(KeyFramer* kf);

// Look-at camera. 0, with both matrices kept, when the eye is on the target,
// the view is vertical or the result is not finite.
int create_Camera(Matrix* worldToCamera, Matrix* cameraToWorld, float* eye, float* target);
// Camera of frame t from track 0; 0, matrices kept, outside the frame range.
int run_KeyFramer(KeyFramer* kf, Matrix* worldToCamera, Matrix* cameraToWorld, float t);
