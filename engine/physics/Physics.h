/*
 * Game code gets settings and spatial queries as static functions, without holding a world object.
 * The class has no state of its own: settings changed here belong to the current engine's world
 * and so affect everyone using it.
 */
#pragma once

#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

/// Facade over the current engine's physics world, for game code. See PhysicsWorld.
class Physics {
public:
    static Vector3 Gravity();
    static void SetGravity(Vector3 gravity);
    static bool QueriesHitTriggers();
    // Decides the outcome for queries left at `QueryTriggerInteraction::UseGlobal`, the default of
    // every query below.
    static void SetQueriesHitTriggers(bool hit);

    // Leave `hit` null when only a yes or no is needed. Without further arguments the ray has no
    // length limit and considers all layers.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit = nullptr,
                        float maxDistance = Mathf::Infinity, LayerMask mask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit = nullptr,
                           float maxDistance = Mathf::Infinity, LayerMask mask = LayerMask::Everything(),
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(Vector3 centre, float radius, LayerMask mask = LayerMask::Everything(),
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Hands back a new vector on each call; prefer the overload below in code that runs often.
    static std::vector<Collider*> OverlapSphere(
        Vector3 centre, float radius, LayerMask mask = LayerMask::Everything(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Into caller-owned storage (cleared first), allocating only when it must grow.
    static std::size_t OverlapSphere(Vector3 centre, float radius, std::vector<Collider*>& results,
                                     LayerMask mask = LayerMask::Everything(),
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

private:
    static PhysicsWorld& World();
};

}  // namespace engine
