/*
 * Each static call is forwarded unchanged to the `PhysicsWorld` service of the current engine.
 * Nothing is cached or checked on the way, so arguments, results and edge cases are entirely those
 * of the world's method of the same name.
 */
#include "engine/physics/Physics.h"

namespace engine {

// Looked up anew on every call, so the facade follows a change of current engine and holds no
// reference that could dangle. An engine must be current when any method here is called.
PhysicsWorld& Physics::World() {
    return Engine::Current().GetService<PhysicsWorld>();
}

Vector3 Physics::Gravity() {
    return World().Gravity();
}

void Physics::SetGravity(Vector3 gravity) {
    World().SetGravity(gravity);
}

bool Physics::QueriesHitTriggers() {
    return World().QueriesHitTriggers();
}

void Physics::SetQueriesHitTriggers(bool hit) {
    World().SetQueriesHitTriggers(hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    return World().Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit, float maxDistance,
                         LayerMask mask, QueryTriggerInteraction triggers) {
    return World().SphereCast(origin, radius, direction, hit, maxDistance, mask, triggers);
}

bool Physics::CheckSphere(Vector3 centre, float radius, LayerMask mask, QueryTriggerInteraction triggers) {
    return World().CheckSphere(centre, radius, mask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 centre, float radius, LayerMask mask,
                                              QueryTriggerInteraction triggers) {
    return World().OverlapSphere(centre, radius, mask, triggers);
}

// Reusing one vector across calls keeps its capacity, which suits queries made every frame better
// than the overload returning a new vector.
std::size_t Physics::OverlapSphere(Vector3 centre, float radius, std::vector<Collider*>& results,
                                   LayerMask mask, QueryTriggerInteraction triggers) {
    return World().OverlapSphere(centre, radius, results, mask, triggers);
}

}  // namespace engine
