#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace engine::detail {

/// Interleaved vertices (position xyz, normal xyz, uv) and triangle indices of a built-in mesh.
struct MeshData {
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
};

MeshData BuildPrimitive(PrimitiveMesh mesh);

}  // namespace engine::detail
