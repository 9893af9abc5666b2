/*
 * Plays the zone's state only when the entering collider sits on the target object itself; a
 * collider on a child object does not count.
 */
#include "game/hazards/HintAnimationZone.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

namespace Rework::Environment {

void HintAnimationZone::OnTriggerEnter(engine::Collider& other) {
    if (&other.GetGameObject() != _target.Get()) {
        return;
    }
    if (!_hintAnimator) {
        engine::Log::Warning(Describe() + ": no _hintAnimator to play \"" + _state + "\"");
        return;
    }
    _hintAnimator->Play(_state);
}

}  // namespace Rework::Environment
