#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {
class BoxCollider;
class Engine;
class GameObject;
class NavMeshAgent;
class Rigidbody;
class Scene;
class SphereCollider;
}  // namespace engine
namespace Rework {
class WinnableCharacter;
}  // namespace Rework
class AddForceObject;
class FruitBomb;
class ObstacleDamager;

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

/// What the autoplay driver watches on the course: sweeper arms, fruit bombs, bumper walls and
/// the racers, kept in lists that are gathered again only when objects come or go (the engine's
/// structure version changes), so a look costs a walk over those few components, not the scenes.
class DriverSight {
public:
    explicit DriverSight(engine::Engine& engine) : _engine(engine) {}

    /// The threats in `scene` within `range` metres of `from`, into `near` (cleared first; it keeps
    /// its storage): sweeper arms, fruit bombs, bumper walls, and (when `racers`) the racers other
    /// than `self`.
    void SeeThreats(const engine::Scene* scene, engine::Vector3 from, float range, bool racers,
                    const engine::GameObject* self, std::vector<Threat>& near);

    /// Names the course element of `scene` where the player at `where` came to grief: the hazard
    /// that knocked him over when `knocked` (the nearest sweeper, fruit or bumper), else the nearest
    /// gap, bridge, turn or conveyor; "Sweeper at 87 m" (metres along the course), or "course edge".
    std::string ObstacleAt(const engine::Scene* scene, engine::Vector3 where, bool knocked);

private:
    // Each watched component with the parts of its object that the driver reads.
    struct Arm {
        const ObstacleDamager* damager;
        const engine::Rigidbody* body;
        const engine::BoxCollider* box;
    };
    struct Ball {
        const FruitBomb* bomb;
        const engine::Rigidbody* body;
        const engine::SphereCollider* sphere;
    };
    struct Wall {
        const AddForceObject* bumper;
        const engine::BoxCollider* box;
    };
    struct Racer {
        const Rework::WinnableCharacter* racer;
        const engine::NavMeshAgent* agent;
        const engine::Rigidbody* body;
    };

    /// Gathers the lists again when objects came or went since the last look.
    void Refresh();
    void SeeHazards(const engine::Scene* scene, std::vector<Threat>& out) const;
    void SeeRacers(const engine::Scene* scene, const engine::GameObject* self,
                   std::vector<Threat>& out) const;

    engine::Engine& _engine;
    std::uint64_t _version = ~std::uint64_t{0};
    std::vector<Arm> _arms;
    std::vector<Ball> _balls;
    std::vector<Wall> _walls;
    std::vector<Racer> _racers;
    std::vector<Threat> _all;  ///< SeeThreats' storage between looks
};
