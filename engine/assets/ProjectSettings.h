#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Vector3.h"

namespace engine {

/// Settings of the whole game from `content/project.json`: layer names, which layers collide,
/// gravity and the physics step.
struct ProjectSettings {
    std::array<std::string, 32> layerNames{};
    /// Bit j of entry i: layers i and j collide. Symmetric; all set by default.
    std::array<std::uint32_t, 32> collisionMatrix{};
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    float fixedDeltaTime = 0.02f;
    /// Why `project.json` was refused (then the rest holds the defaults); empty when it read.
    std::string loadError;

    ProjectSettings();

    /// The layer with that name, or -1.
    int LayerIndex(std::string_view name) const;
    bool LayersCollide(int a, int b) const { return (collisionMatrix[a] >> b) & 1u; }

    /// Reads `contentDir/project.json`; a missing file gives the defaults. A malformed one gives
    /// the defaults too and sets `error`.
    static ProjectSettings Load(const std::string& contentDir, std::string* error = nullptr);
};

}  // namespace engine
