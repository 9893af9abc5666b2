#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Rework {

/// Receives the animation events of the character's clips; sits on the object with the animator.
class CharacterAnimationEvents : public engine::Component {
public:
    /// The get-up clip reached the moment the character stands again.
    engine::Event<> GetUp;

    /// Called by the get-up clip's animation event, by name.
    void GetUped() { GetUp.Raise(); }

    static void Reflect(engine::TypeBuilder<CharacterAnimationEvents>& type) {
        type.Method("GetUped", &CharacterAnimationEvents::GetUped);
    }
};

}  // namespace Rework
