/*
 * Builds integer-vertex meshes from parametric surfaces. grid samples a surface over a parameter
 * grid and feeds each point to Builder. Builder rounds each point to integers and merges equal
 * results through its map, so seam and pole points share one vertex. Each grid cell then becomes
 * two triangles, wound against the rounded vertices so that they face away from the surface's
 * inner point. The shape functions differ only in the lambda they give grid, and tool_EncodeMesh
 * serialises the result.
 */
#include "meshgen.h"

#include <cmath>
#include <map>
#include <utility>

#include "common.h"

namespace {

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A zero-length vector is returned unchanged rather than divided by zero.
Vec unit(const Vec& a)
{
    double l = std::sqrt(dot(a, a));
    return l > 0 ? Vec{a[0] / l, a[1] / l, a[2] / l} : a;
}

struct Builder {
    ToolMesh mesh;
    std::map<std::array<int, 3>, int> index;   // merges seams and poles

    int vertex(const Vec& p)
    {
        // Each coordinate is rounded half away from zero, so (0.4, 2.6, -1.5) becomes (0, 3, -2);
        // any later point that rounds to the same triple reuses its index.
        std::array<int, 3> q = {(int)std::lround(p[0]), (int)std::lround(p[1]), (int)std::lround(p[2])};
        auto [it, fresh] = index.emplace(q, (int)mesh.vertices.size());
        if (fresh) mesh.vertices.push_back(q);
        return it->second;
    }

    // Adds a triangle wound so that its normal, from the integer vertices
    // as the renderer computes it, points along `out`; drops degenerate ones.
    void triangle(int a, int b, int c, const Vec& out)
    {
        if (a == b || b == c || a == c) return;
        auto at = [&](int i) {
            auto& v = mesh.vertices[i];
            return Vec{(double)v[0], (double)v[1], (double)v[2]};
        };
        // The normal is taken from the rounded vertices, not the exact points, because rounding
        // can flatten a thin triangle or flip it.
        Vec n = cross(sub(at(b), at(a)), sub(at(c), at(a)));
        if (dot(n, n) == 0) return;
        // Swapping two corners reverses the winding and so negates the normal.
        if (dot(n, out) < 0) std::swap(b, c);
        mesh.faces.push_back({a, b, c});
    }
};

// A surface sampled on a (cols + 1) x (rows + 1) grid of parameters in
// 0..1; `at` gives the point and the inner point it bulges away from.
template <class Surface>
void grid(Builder& b, int cols, int rows, Surface at)
{
    std::vector<int> id;
    std::vector<Vec> outward;
    for (int i = 0; i <= cols; i++)
        for (int j = 0; j <= rows; j++) {
            auto [p, centre] = at((double)i / cols, (double)j / rows);
            id.push_back(b.vertex(p));
            outward.push_back(sub(p, centre));
        }
    // Samples are stored column by column: with rows = 4, sample (2, 1) sits at 2 * 5 + 1 = 11.
    auto k = [&](int i, int j) { return i * (rows + 1) + j; };
    for (int i = 0; i < cols; i++)
        for (int j = 0; j < rows; j++) {
            // A cell's outward direction is the sum of its four corners' offsets from their inner
            // points, which smooths over a single corner whose offset is tiny.
            Vec out{};
            for (int c : {k(i, j), k(i + 1, j), k(i + 1, j + 1), k(i, j + 1)})
                for (int e = 0; e < 3; e++) out[e] += outward[c][e];
            // The cell's two triangles share the diagonal from (i, j) to (i+1, j+1).
            b.triangle(id[k(i, j)], id[k(i + 1, j)], id[k(i + 1, j + 1)], out);
            b.triangle(id[k(i, j)], id[k(i + 1, j + 1)], id[k(i, j + 1)], out);
        }
}

// A full turn in radians.
const double kTurn = 6.283185307179586;

}  // namespace

ToolMesh tool_Torus(double radius, double tube, int around, int across)
{
    Builder b;
    grid(b, around, across, [&](double u, double v) {
        // u goes around the z axis and v around the tube. The inner point is the ring's centre
        // line, so triangles face away from the tube's core; u = 1 lands on u = 0 and merges
        // there.
        double a = u * kTurn, t = v * kTurn;
        Vec ring = {radius * std::cos(a), radius * std::sin(a), 0};
        Vec p = {ring[0] + tube * std::cos(t) * std::cos(a), ring[1] + tube * std::cos(t) * std::sin(a),
                 tube * std::sin(t)};
        return std::pair{p, ring};
    });
    return b.mesh;
}

ToolMesh tool_Sphere(double radius, int rings, int segments)
{
    Builder b;
    grid(b, segments, rings, [&](double u, double v) {
        // t runs 0..pi from pole to pole along y. At v = 0 and v = 1 every column meets at one
        // pole vertex, and the triangles that collapse there are dropped.
        double a = u * kTurn, t = v * kTurn / 2;
        Vec p = {radius * std::sin(t) * std::cos(a), radius * std::cos(t), radius * std::sin(t) * std::sin(a)};
        return std::pair{p, Vec{0, 0, 0}};
    });
    return b.mesh;
}

ToolMesh tool_Cube(double half, int steps)
{
    Builder b;
    for (int axis = 0; axis < 3; axis++)
        for (double side : {-half, half}) {
            // Clearing the map stops adjacent faces from merging their shared edge points.
            b.index.clear();   // faces keep their own vertices: sharp edges
            grid(b, steps, steps, [&](double u, double v) {
                Vec p;
                p[axis] = side;
                p[(axis + 1) % 3] = (2 * u - 1) * half;
                p[(axis + 2) % 3] = (2 * v - 1) * half;
                return std::pair{p, Vec{0, 0, 0}};
            });
        }
    return b.mesh;
}

// The (2, 3) torus knot: twice around the axis while three times through the hole.
static Vec knot_Curve(double radius, double t)
{
    // (2 + cos 3t) ranges from 1 to 3, so the curve's distance from the z axis runs from radius /
    // 3 up to radius.
    double s = radius / 3;
    return {(2 + std::cos(3 * t)) * std::cos(2 * t) * s, (2 + std::cos(3 * t)) * std::sin(2 * t) * s,
            std::sin(3 * t) * s};
}

ToolMesh tool_Knot(double radius, double tube, int along, int across)
{
    Builder b;
    grid(b, along, across, [&](double u, double v) {
        // The tangent and the bend come from central differences with step h. The bend, less its
        // part along the tangent, gives the normal, and the binormal completes the frame for the
        // tube's circle.
        double t = u * kTurn, h = 1e-3;
        Vec k = knot_Curve(radius, t), prev = knot_Curve(radius, t - h), next = knot_Curve(radius, t + h);
        Vec tangent = unit(sub(next, prev));
        Vec bend = sub(sub(next, k), sub(k, prev));
        double along_t = dot(bend, tangent);
        Vec normal = unit(Vec{bend[0] - along_t * tangent[0], bend[1] - along_t * tangent[1], bend[2] - along_t * tangent[2]});
        Vec binormal = cross(tangent, normal);
        double c = std::cos(v * kTurn) * tube, s = std::sin(v * kTurn) * tube;
        Vec p = {k[0] + c * normal[0] + s * binormal[0], k[1] + c * normal[1] + s * binormal[1],
                 k[2] + c * normal[2] + s * binormal[2]};
        return std::pair{p, k};
    });
    return b.mesh;
}

std::vector<uint8_t> tool_EncodeMesh(const ToolMesh& m)
{
    if (m.vertices.empty() || m.vertices.size() > 32768) tool_Fail("mesh has %zu vertices (1 to 32768)", m.vertices.size());
    if (m.faces.size() > 32768) tool_Fail("mesh has %zu faces (at most 32768)", m.faces.size());
    std::vector<uint8_t> out;
    // Counts are stored minus one, so 32768 vertices are written as 32767.
    tool_Put16(out, (int)m.vertices.size() - 1);
    tool_Put16(out, (int)m.faces.size() - 1);
    for (auto& v : m.vertices)
        for (int c : v) {
            if (c < -32768 || c > 32767) tool_Fail("vertex coordinate %d does not fit 16 bits", c);
            tool_Put16(out, c);
        }
    // Face indices need no range check: they are below the vertex count, which is at most 32768.
    for (auto& f : m.faces)
        for (int i : f) tool_Put16(out, i);
    return out;
}
