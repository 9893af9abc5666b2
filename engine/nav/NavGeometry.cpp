/*
 * Gathers boxes, capsules and loose triangles into one flat list of vertex coordinates and one
 * list of triangle indices. Every vertex goes through AddVertex, which also grows the bounds.
 * Solids create their vertices first and then pass index triples to AddOutward, which chooses the
 * winding from the solid's centre. Loose triangles have no inside point, so they keep the caller's
 * winding.
 */
#include "engine/nav/NavGeometry.h"

#include <array>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {
constexpr int CapsuleSegments = 12;  // around the axis
constexpr int CapRings = 3;          // per half-sphere, pole excluded
}  // namespace

int NavGeometry::AddVertex(Vector3 v) {
    // The first vertex sets both bounds; starting from the default zero vectors would stretch the
    // box to the origin. The test has to run before the insertion.
    if (_vertices.empty()) {
        _min = _max = v;
    } else {
        _min = Vector3::Min(_min, v);
        _max = Vector3::Max(_max, v);
    }
    _vertices.insert(_vertices.end(), {v.x, v.y, v.z});
    return static_cast<int>(_vertices.size() / 3) - 1;
}

void NavGeometry::AddOutward(int a, int b, int c, Vector3 inside) {
    auto at = [this](int i) { return Vector3(_vertices[i * 3], _vertices[i * 3 + 1], _vertices[i * 3 + 2]); };
    const Vector3 pa = at(a), pb = at(b), pc = at(c);
    const Vector3 normal = Vector3::Cross(pb - pa, pc - pa);
    if (normal.SqrMagnitude() < 1e-12f) {
        return;  // degenerate (pole of a cap)
    }
    const Vector3 centroid = (pa + pb + pc) / 3.0f;
    // A normal pointing away from `inside` means the order is already outward; otherwise swapping
    // b and c reverses it. Callers can therefore list corners in either direction.
    if (Vector3::Dot(normal, centroid - inside) >= 0) {
        _indices.insert(_indices.end(), {a, b, c});
    } else {
        _indices.insert(_indices.end(), {a, c, b});
    }
}

void NavGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
    const int ia = AddVertex(a), ib = AddVertex(b), ic = AddVertex(c);
    _indices.insert(_indices.end(), {ia, ib, ic});
}

void NavGeometry::AddBox(Vector3 center, Quaternion rotation, Vector3 size) {
    const Vector3 half = size * 0.5f;
    std::array<int, 8> corner{};
    // Bits 0, 1 and 2 of the index choose the positive side in x, y and z: corner 5 (binary 101)
    // is +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        const Vector3 local((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                            (i & 4) ? half.z : -half.z);
        corner[i] = AddVertex(center + rotation * local);
    }
    // Each face as two triangles of its four corners (bit patterns of the fixed axis).
    static constexpr int Faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    // Corners run around each face, so both triangles share the diagonal f[0]-f[2]. The first
    // face, 0, 2, 6, 4, has bit 0 clear throughout: the -x side.
    for (const auto& f : Faces) {
        AddOutward(corner[f[0]], corner[f[1]], corner[f[2]], center);
        AddOutward(corner[f[0]], corner[f[2]], corner[f[3]], center);
    }
}

void NavGeometry::AddCapsule(Vector3 center, Quaternion rotation, Vector3 axis, float radius,
                             float halfLength) {
    // A frame (u, v, axis) in local space, rotated into the world.
    const Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    // The helper is never close to parallel with a unit axis, so this cross product has a usable
    // length.
    const Vector3 u = Vector3::Cross(axis, helper).Normalized();
    const Vector3 v = Vector3::Cross(axis, u);
    auto point = [&](float along, float ringRadius, int segment) {
        const float angle = 2.0f * Mathf::PI * static_cast<float>(segment) / CapsuleSegments;
        const Vector3 local = axis * along + (u * std::cos(angle) + v * std::sin(angle)) * ringRadius;
        return AddVertex(center + rotation * local);
    };
    // Rings from the bottom pole to the top pole; the two middle rings bound the cylinder.
    std::vector<std::array<int, CapsuleSegments>> rings;
    for (int side = -1; side <= 1; side += 2) {
        for (int r = 0; r <= CapRings; ++r) {
            // Steps run 3 to 0 below the equator and 0 to 3 above, giving eight rings in order
            // along the axis. At step 3 the ring shrinks to the pole, and AddOutward drops the
            // triangles that collapse there.
            const int step = side < 0 ? CapRings - r : r;
            const float phi = 0.5f * Mathf::PI * static_cast<float>(step) / CapRings;  // from the equator
            const float along = side * (halfLength + radius * std::sin(phi));
            std::array<int, CapsuleSegments> ring{};
            for (int s = 0; s < CapsuleSegments; ++s) {
                ring[s] = point(along, radius * std::cos(phi), s);
            }
            rings.push_back(ring);
        }
    }
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int s = 0; s < CapsuleSegments; ++s) {
            // Wraps the last segment back to the first, closing the ring.
            const int n = (s + 1) % CapsuleSegments;
            AddOutward(rings[r][s], rings[r][n], rings[r + 1][n], center);
            AddOutward(rings[r][s], rings[r + 1][n], rings[r + 1][s], center);
        }
    }
}

}  // namespace engine
