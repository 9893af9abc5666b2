#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Rework::Environment {

/// A trigger zone that plays one state of an on-course hint animation when its one target object
/// enters (on whichever layer holds that state). Other objects, and leaving, change nothing.
class HintAnimationZone : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<HintAnimationZone>& type) {
        type.Field("_hintAnimator", &HintAnimationZone::_hintAnimator)
            .Field("_target", &HintAnimationZone::_target);
    }

protected:
    /// `state`: the hint state this zone plays.
    explicit HintAnimationZone(std::string state) : _state(std::move(state)) {}

private:
    std::string _state;
    /// The hint display's animator (a scene object).
    engine::Ref<engine::Animator> _hintAnimator;
    /// The only object whose entry counts.
    engine::Ref<engine::GameObject> _target;
};

}  // namespace Rework::Environment
