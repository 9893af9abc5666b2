#pragma once

#include <string>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {
class Engine;
class GameObject;
class Scene;
}  // namespace engine

/// Something on the course that can knock the player over or block him, as the driver sees it
/// now, with what it needs to guess where it will be a moment later. Horizontal only.
struct Threat {
    enum class Kind {
        Arm,    ///< a sweeper's arm turning about its hub
        Ball,   ///< a fruit bomb in flight
        Wall,   ///< a bumper wall (still)
        Racer,  ///< another racer
    };
    Kind kind = Kind::Ball;
    engine::Vector3 position;  ///< centre (an arm: its hub)
    engine::Vector3 velocity;  ///< balls and racers
    float radius = 0.5f;       ///< an arm: half its length; a wall: half its width; else its reach
    float halfDepth = 0;       ///< a wall: half its depth
    float angle = 0;           ///< an arm: direction of its long axis about the vertical, radians
    float spin = 0;            ///< an arm: radians per second about the vertical

    /// Horizontal distance from `point` to the threat `seconds` from now, less its own size (0 or
    /// less: touching). A ball counts only near the ground.
    float Clearance(engine::Vector3 point, float seconds) const;
};

/// Names the course element of `scene` where the player at `where` came to grief: the hazard that
/// knocked him over when `knocked` (the nearest sweeper, fruit or bumper), else the nearest gap,
/// bridge, turn or conveyor; "Sweeper at 87 m" (metres along the course), or "course edge".
std::string ObstacleAt(engine::Engine& engine, const engine::Scene* scene, engine::Vector3 where,
                       bool knocked);

/// The threats in `scene` within `range` metres of `from`: sweeper arms, fruit bombs, bumper
/// walls, and (when `racers`) the racers other than `self`.
std::vector<Threat> SeeThreats(engine::Engine& engine, const engine::Scene* scene, engine::Vector3 from,
                               float range, bool racers, const engine::GameObject* self);
