#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"

namespace Rework {

/// The ragdoll's bodies: throws them away from a hit and switches their collision detection. The
/// bodies are gathered once, when the component is created: the root's own first, then those of
/// its active descendants in hierarchy order. Bodies are not owned.
class CharacterRagdoll : public engine::Component {
public:
    /// Throws every body horizontally away from `source` (world point) with a velocity change of
    /// `force` m/s applied at `source`, after cancelling each body's vertical velocity. A body
    /// destroyed since creation is skipped.
    void Punch(engine::Vector3 source, float force);
    void EnableDetectCollisions();
    void DisableDetectCollisions();
    /// The transform of the root body; engine::InvalidOperationError when no root is set.
    engine::Transform& Root() const;
    /// The gathered bodies that still exist, in gathering order.
    std::vector<engine::Rigidbody*> Rigidbodies() const;

    /// For a character built in code: sets the root and gathers the bodies, as creation does.
    void Configure(engine::Rigidbody& root);

    void Awake() override;

    static void Reflect(engine::TypeBuilder<CharacterRagdoll>& t) {
        t.Field("_ragdollRoot", &CharacterRagdoll::_ragdollRoot);
    }

private:
    void Gather();
    /// Calls `f` on each gathered body that still exists, without collecting them first.
    template <class F>
    void ForEachBody(F&& f) const {
        for (const engine::Ref<engine::Rigidbody>& ref : _rigidbodies) {
            if (engine::Rigidbody* body = ref.Get()) {
                f(*body);
            }
        }
    }

    engine::Ref<engine::Rigidbody> _ragdollRoot;
    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
};

}  // namespace Rework
