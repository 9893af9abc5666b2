#pragma once

#include <memory>
#include <vector>

#include "engine/assets/LayerMask.h"
#include "engine/core/Engine.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Rigidbody;
namespace detail {
struct WorldImpl;
}

/// The engine's physics world (one per engine, `engine.GetService<PhysicsWorld>()`). Stepped at
/// every physics step of the frame: game code's transform moves go to the bodies, the world is
/// simulated, body poses go back to the transforms, then contacts and trigger entries are reported.
/// Layers collide as `content/project.json`'s matrix says.
class PhysicsWorld : public Service {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    /// Metres per second squared; from the project settings at start.
    Vector3 Gravity() const;
    void SetGravity(Vector3 gravity);
    /// Whether queries with QueryTriggerInteraction::UseGlobal report triggers (default true).
    bool QueriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { _queriesHitTriggers = hit; }

    /// One physics step of `seconds`; the engine calls it in FramePhase::PhysicsSimulate.
    void Step(float seconds);
    /// Places interpolated bodies' transforms `alpha` (0..1) of the way from the previous step's
    /// pose to the last one; the engine calls it once per frame after the physics steps.
    void Interpolate(float alpha);

    /// Closest hit along the ray within `maxDistance` metres; `direction` need not be unit length.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
                 LayerMask mask = LayerMask::Everything(),
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Closest hit of a sphere of `radius` swept along the ray. Surfaces the sphere moves away
    /// from are skipped; one it already overlaps and moves into is hit at distance 0.
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit, float maxDistance,
                    LayerMask mask = LayerMask::Everything(),
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Whether any collider overlaps the sphere.
    bool CheckSphere(Vector3 centre, float radius, LayerMask mask = LayerMask::Everything(),
                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider that overlaps the sphere, each once.
    std::vector<Collider*> OverlapSphere(
        Vector3 centre, float radius, LayerMask mask = LayerMask::Everything(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The same into `results` (cleared first), whose storage is kept for the next call; returns
    /// how many were found.
    std::size_t OverlapSphere(Vector3 centre, float radius, std::vector<Collider*>& results,
                              LayerMask mask = LayerMask::Everything(),
                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Whether anything that moves and can touch one of `bodies` (a body or controller on a layer
    /// that collides with theirs; not those bodies themselves, static colliders or triggers) could
    /// reach them within `seconds`: the gap between its bounds and theirs is within what it and
    /// they can close in that time at their present speeds relative to each other (spin included),
    /// plus `margin` metres. Bodies not
    /// in the world are left out; none in it: false.
    bool AnythingCanReach(const std::vector<Rigidbody*>& bodies, float seconds, float margin);

    /// Keeps room in the contact reports for the touching pairs of `bodies` more bodies, so that
    /// bodies that touch nothing for a while (a resting puppet's) grow no list in a steady frame
    /// when they start touching; `ReleaseContactRoom` hands it back (the storage stays).
    void ReserveContactRoom(std::size_t bodies);
    void ReleaseContactRoom(std::size_t bodies);

    /// Collision objects in the Bullet world (bodies, static colliders, triggers, controllers).
    int ObjectCount() const;
    /// Internal to engine/physics.
    detail::WorldImpl& Impl() { return *_impl; }

private:
    std::unique_ptr<detail::WorldImpl> _impl;
    bool _queriesHitTriggers = true;
};

/// Creates the physics world of `engine`, registers the physics types and hooks the world into
/// the frame. Call once per engine, before scenes load.
void InstallPhysics(Engine& engine);

}  // namespace engine
