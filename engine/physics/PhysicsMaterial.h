#pragma once

#include "engine/assets/Asset.h"
#include "engine/assets/Reflection.h"

namespace engine {

/// How two colliders' friction or bounciness combine. When the two sides differ, the mode that
/// comes later in this list wins (Maximum over Multiply over Minimum over Average).
enum class PhysicsMaterialCombine { Average, Minimum, Multiply, Maximum };

/// Surface properties of a collider, a data asset {"type": "engine.PhysicsMaterial", "fields": {...}}.
/// Shared by every collider that uses it; changes apply to contacts from the next physics step.
class PhysicsMaterial : public Asset {
public:
    /// Friction while sliding. [Limit: >= 0]
    float dynamicFriction = 0.6f;
    /// Friction at rest; the solver uses one coefficient, so only the dynamic value is simulated.
    float staticFriction = 0.6f;
    /// 0: no bounce, 1: elastic. [Limit: 0..1]
    float bounciness = 0.0f;
    PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;

    static void Reflect(TypeBuilder<PhysicsMaterial>& t) {
        t.Field("dynamicFriction", &PhysicsMaterial::dynamicFriction)
            .Field("staticFriction", &PhysicsMaterial::staticFriction)
            .Field("bounciness", &PhysicsMaterial::bounciness)
            .Field("frictionCombine", &PhysicsMaterial::frictionCombine)
            .Field("bounceCombine", &PhysicsMaterial::bounceCombine);
    }

    /// Combines two values by the winning mode of `a` and `b`.
    static float Combine(float first, PhysicsMaterialCombine a, float second, PhysicsMaterialCombine b);
};

}  // namespace engine
