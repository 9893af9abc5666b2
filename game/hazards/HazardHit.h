#pragma once

#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
struct Collision;
}  // namespace engine

class IDamagable;

/// The IDamagable on the object of the body `collision` reports (the body's object, or the
/// collider's when the other side has no body); null when there is none.
IDamagable* FindDamagable(const engine::Collision& collision);

/// Knocks over what `collision` touched, if it is damagable: OnActiveObstacleCollision(source,
/// force). `source` is the hazard's own origin in world space. Returns whether something was hit.
bool HazardHit(const engine::Collision& collision, engine::Vector3 source, float force);
/// The same for the IDamagable on `object` (null: nothing).
bool HazardHit(engine::GameObject* object, engine::Vector3 source, float force);
