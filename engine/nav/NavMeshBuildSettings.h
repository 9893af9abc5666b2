#pragma once

#include <string>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

/// A hand-placed link that lets agents cross a gap or a drop the surface does not join.
struct OffMeshLink {
    /// World-space end points, metres; each must lie within `radius` of the walkable surface.
    Vector3 start;
    Vector3 end;
    /// How far from an end point the surface may be, metres. [Limit: > 0]
    float radius = 0.5f;
    /// Both ways; otherwise only from `start` to `end`.
    bool bidirectional = true;

    template <class Builder>
    static void Reflect(Builder& t) {
        t.Field("start", &OffMeshLink::start)
            .Field("end", &OffMeshLink::end)
            .Field("radius", &OffMeshLink::radius)
            .Field("bidirectional", &OffMeshLink::bidirectional);
    }
};

/// How a navigation mesh is built: the size of the agents it serves and the voxel grid.
struct NavMeshBuildSettings {
    /// Metres. [Limit: > 0]
    float agentRadius = 0.5f;
    /// Metres. [Limit: > 0]
    float agentHeight = 2.0f;
    /// Highest step an agent walks up, metres. [Limit: >= 0]
    float maxClimb = 0.4f;
    /// Steepest walkable slope, degrees. [Limit: 0..90]
    float maxSlope = 45.0f;
    /// Horizontal voxel size, metres; smaller is finer and slower. [Limit: > 0]
    float cellSize = 0.2f;
    /// Vertical voxel size, metres. [Limit: > 0]
    float cellHeight = 0.1f;

    /// Empty when usable, else what is wrong.
    std::string Validate() const;
};

}  // namespace engine
