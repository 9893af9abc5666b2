/*
 * Builds the vertex and index arrays of the built-in meshes by calculation, with no asset to load.
 * BuildPrimitive picks the shape: flat ones are put together from Face quads, round ones come from
 * Revolve, which sweeps a profile around Y. Indices are based on the vertex count before each
 * part, so that several parts, such as the side and caps of the cylinder, can share one MeshData.
 */
#include "engine/render/detail/Primitives.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine::detail {

namespace {

void Vertex(MeshData& m, Vector3 p, Vector3 n, float u, float v) {
    m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, v});
}

// The divisor is the eight floats that Vertex appends, so the two must change together. Read
// before a part is added, the result is the index of that part's first vertex.
std::uint32_t Count(const MeshData& m) {
    return static_cast<std::uint32_t>(m.vertices.size() / 8);
}

// A quad from a corner and two edges; the normal is Cross(v, u) normalised by the caller's choice.
void Face(MeshData& m, Vector3 corner, Vector3 u, Vector3 v, Vector3 normal) {
    const std::uint32_t base = Count(m);
    Vertex(m, corner, normal, 0, 0);
    Vertex(m, corner + u, normal, 1, 0);
    Vertex(m, corner + u + v, normal, 1, 1);
    Vertex(m, corner + v, normal, 0, 1);
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Six faces of four vertices each, 24 in all: corners are not shared, because each face needs its
// own flat normal.
MeshData Cube() {
    MeshData m;
    const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
    for (int a = 0; a < 3; ++a) {
        const Vector3 n = axes[a];
        // The modulo rotates the axes: for a = 2 the normal is Forward, u is Right and v is Up.
        const Vector3 u = axes[(a + 1) % 3];
        const Vector3 v = axes[(a + 2) % 3];
        Face(m, n * 0.5f - u * 0.5f - v * 0.5f, u, v, n);
        Face(m, -n * 0.5f - u * 0.5f - v * 0.5f, u, v, -n);
    }
    return m;
}

// A surface of revolution around Y: `profile(t)` gives (radius, height) and the normal's (r, y)
// for t in [0, 1] from bottom to top.
template <class Profile>
MeshData Revolve(int rings, int segments, Profile profile) {
    MeshData m;
    for (int i = 0; i <= rings; ++i) {
        const float t = static_cast<float>(i) / rings;
        float radius = 0, height = 0, nr = 0, ny = 0;
        profile(t, radius, height, nr, ny);
        // The last column repeats the first one's position with u = 1 instead of 0, so that a
        // texture does not run backwards across the seam.
        for (int j = 0; j <= segments; ++j) {
            const float a = 2 * Mathf::PI * j / segments;
            const float c = std::cos(a);
            const float s = std::sin(a);
            Vertex(m, {radius * c, height, radius * s}, Vector3{nr * c, ny, nr * s}.Normalized(),
                   static_cast<float>(j) / segments, t);
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rings); ++i) {
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
            // Vertex a is on the lower ring and a + row is the one above it. With 24 segments row
            // is 25, so i = 1, j = 2 gives the triangles 27, 52, 28 and 28, 52, 53.
            const std::uint32_t a = i * row + j;
            m.indices.insert(m.indices.end(), {a, a + row, a + 1, a + 1, a + row, a + row + 1});
        }
    }
    return m;
}

MeshData Sphere() {
    return Revolve(16, 24, [](float t, float& r, float& h, float& nr, float& ny) {
        const float phi = Mathf::PI * (t - 0.5f);
        nr = std::cos(phi);
        ny = std::sin(phi);
        r = 0.5f * nr;
        h = 0.5f * ny;
    });
}

// Height 2 and radius 0.5, like the capsule of a standing character.
MeshData Capsule() {
    return Revolve(24, 24, [](float t, float& r, float& h, float& nr, float& ny) {
        // Bottom half-sphere over t in [0, 0.5], top half-sphere over [0.5, 1].
        const bool top = t >= 0.5f;
        // t = 0.5 counts as top: local and phi are 0, which gives radius 0.5 at height 0.5. The
        // ends t = 0 and t = 1 reach heights -1 and 1.
        const float local = top ? (t - 0.5f) * 2 : t * 2;
        const float phi = top ? Mathf::PI * 0.5f * local : Mathf::PI * 0.5f * (local - 1);
        nr = std::cos(phi);
        ny = std::sin(phi);
        r = 0.5f * nr;
        h = 0.5f * ny + (top ? 0.5f : -0.5f);
    });
}

MeshData Cylinder() {
    MeshData m = Revolve(1, 24, [](float t, float& r, float& h, float& nr, float& ny) {
        r = 0.5f;
        h = t * 2 - 1;
        nr = 1;
        ny = 0;
    });
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? -1.0f : 1.0f;
        const Vector3 n{0, y, 0};
        // The side fills vertices 0 to 49, so the bottom centre is 50 and the top one 76. The caps
        // repeat the rim because their normals point along Y, not outwards.
        const std::uint32_t centre = Count(m);
        Vertex(m, {0, y, 0}, n, 0.5f, 0.5f);
        for (int j = 0; j <= 24; ++j) {
            const float a = 2 * Mathf::PI * j / 24;
            Vertex(m, {0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n, 0.5f + 0.5f * std::cos(a),
                   0.5f + 0.5f * std::sin(a));
        }
        for (std::uint32_t j = 0; j < 24; ++j) {
            m.indices.insert(m.indices.end(), {centre, centre + 1 + j, centre + 2 + j});
        }
    }
    return m;
}

}  // namespace

MeshData BuildPrimitive(PrimitiveMesh mesh) {
    MeshData m;
    switch (mesh) {
        case PrimitiveMesh::Cube:
            return Cube();
        case PrimitiveMesh::Sphere:
            return Sphere();
        case PrimitiveMesh::Capsule:
            return Capsule();
        case PrimitiveMesh::Cylinder:
            return Cylinder();
        case PrimitiveMesh::Plane:
            Face(m, {-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, Vector3::Up());
            return m;
        case PrimitiveMesh::Quad:
            Face(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, Vector3::Back());
            return m;
    }
    // Reached only by a value outside the enumerators above; the mesh is then empty.
    return m;
}

}  // namespace engine::detail
