#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshBuildSettings.h"

namespace engine {

/// The outcome of a navigation mesh build: the Detour tile data, or an error saying why not.
struct NavMeshBuildResult {
    std::vector<std::uint8_t> data;
    std::string error;
    /// Polygons on the surface (0 when the geometry has nothing walkable).
    int polygonCount = 0;

    bool Ok() const { return error.empty(); }
};

/// Voxelises `geometry` with Recast and turns the walkable surface into one Detour tile, with
/// `links` as off-mesh connections. Pure function of its inputs: safe on any thread.
NavMeshBuildResult BuildNavMeshData(const NavGeometry& geometry, const std::vector<OffMeshLink>& links,
                                    const NavMeshBuildSettings& settings);

}  // namespace engine
