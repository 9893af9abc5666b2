#pragma once

#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

/// World-space triangles a navigation mesh is built from; each triangle faces out of its solid.
class NavGeometry {
public:
    /// A box centred at `center`, turned by `rotation`, with full edge lengths `size` (metres).
    void AddBox(Vector3 center, Quaternion rotation, Vector3 size);
    /// A capsule along the rotated local `axis` (a unit vector); `halfLength` is the half length of
    /// its cylinder part (0 makes a sphere). Faceted, slightly inside the true surface.
    void AddCapsule(Vector3 center, Quaternion rotation, Vector3 axis, float radius, float halfLength);
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c);

    bool Empty() const { return _indices.empty(); }
    /// x, y, z per vertex.
    const std::vector<float>& Vertices() const { return _vertices; }
    /// Three vertex indices per triangle.
    const std::vector<int>& Indices() const { return _indices; }
    int TriangleCount() const { return static_cast<int>(_indices.size() / 3); }
    Vector3 BoundsMin() const { return _min; }
    Vector3 BoundsMax() const { return _max; }

private:
    int AddVertex(Vector3 v);
    /// Adds a triangle of a convex solid, turned so that it faces away from `inside`.
    void AddOutward(int a, int b, int c, Vector3 inside);

    std::vector<float> _vertices;
    std::vector<int> _indices;
    Vector3 _min;
    Vector3 _max;
};

}  // namespace engine
