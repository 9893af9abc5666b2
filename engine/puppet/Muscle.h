#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

/// One muscle of a puppet: a ragdoll body, the joint that ties it to its parent body (none for the
/// root), and the bone of the animated rig whose pose it follows. Bodies and bones are not owned.
struct Muscle {
    Ref<Rigidbody> body;
    /// The body's joint to its parent body; informative, the drive acts on the body itself.
    Ref<Joint> joint;
    /// The animated bone; while the puppet is active this bone is posed from `body` for rendering.
    Ref<Transform> target;
    /// Multiplies the puppet's pin weight for this body. [Limit: 0..1]
    float pinWeight = 1;
    /// Multiplies the puppet's muscle weight for this body. [Limit: 0..1]
    float muscleWeight = 1;

    static void Reflect(TypeBuilder<Muscle>& t) {
        t.Field("body", &Muscle::body)
            .Field("joint", &Muscle::joint)
            .Field("target", &Muscle::target)
            .Field("pinWeight", &Muscle::pinWeight)
            .Field("muscleWeight", &Muscle::muscleWeight);
    }
};

}  // namespace engine
