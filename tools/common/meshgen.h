// Procedural meshes for the shows: torus, sphere, cube and a (2, 3) torus
// knot, with integer vertices, every face wound so that its normal
// (b - a) x (c - a) points outward, which the object renderer takes as
// facing the viewer. tool_EncodeMesh gives the mesh member's bytes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct ToolMesh {
    std::vector<std::array<int, 3>> vertices;
    std::vector<std::array<int, 3>> faces;
};

ToolMesh tool_Torus(double radius, double tube, int around, int across);
ToolMesh tool_Sphere(double radius, int rings, int segments);
ToolMesh tool_Cube(double half, int steps);
ToolMesh tool_Knot(double radius, double tube, int along, int across);

// Counts minus one, vertices, faces: signed 16-bit little-endian. Fails
// (tool_Fail) when a count or coordinate does not fit.
std::vector<uint8_t> tool_EncodeMesh(const ToolMesh& mesh);
