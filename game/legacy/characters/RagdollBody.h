#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

/// Throws a first-generation character's limp ragdoll away from a hit.
class RagdollBody : public engine::Component {
public:
    /// Gathers every rigid body in the root's hierarchy, the root included.
    void Awake() override;

    /// Adds to every ragdoll body a velocity change of `force` m/s along the unit vector from
    /// `source` to the root body, applied at `source`, so the off-centre push also spins them.
    void Punch(engine::Vector3 source, float force);

    const std::vector<engine::Ref<engine::Rigidbody>>& Rigidbodies() const { return _rigidbodies; }
    /// World position of the root body (where the limp ragdoll lies); engine::InvalidOperationError
    /// when no root is set.
    engine::Vector3 RootPosition() const;

    static void Reflect(engine::TypeBuilder<RagdollBody>& type) {
        type.Field("_ragdollRoot", &RagdollBody::_ragdollRoot);
    }

private:
    engine::Ref<engine::Rigidbody> _ragdollRoot;
    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
};
