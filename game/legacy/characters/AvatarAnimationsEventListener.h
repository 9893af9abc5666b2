#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

/// Sits on a first-generation character's animated model and relays its animation events.
class AvatarAnimationsEventListener : public engine::Component {
public:
    /// The get-up animation has ended.
    engine::Event<> GetUpped;

    /// Called by name by the animation event at the end of the get-up clip.
    void GetUped() { GetUpped.Raise(); }

    static void Reflect(engine::TypeBuilder<AvatarAnimationsEventListener>& type) {
        type.Method("GetUped", &AvatarAnimationsEventListener::GetUped);
    }
};
