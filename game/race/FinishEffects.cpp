/*
 * Moves its own object to the finisher's x, activates the effects and then hands the camera over
 * to the finish target, which gets the same x.
 */
#include "game/race/FinishEffects.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {

void MoveToX(engine::Transform& transform, float x) {
    engine::Vector3 position = transform.Position();
    position.x = x;
    transform.SetPosition(position);
}

}  // namespace

void FinishEffects::ShowEffects(engine::Vector3 characterPosition) {
    MoveToX(GetTransform(), characterPosition.x);
    for (const auto& effect : _effects) {
        // Skipping keeps one missing effect from holding back the others or the camera turn.
        if (effect.IsMissing()) {
            engine::Log::Warning(Describe() + ": a finish effect is missing; skipped");
            continue;
        }
        effect->GetGameObject().SetActive(true);
    }
    TurnCamera(characterPosition.x);
}

void FinishEffects::TurnCamera(float finisherX) {
    engine::FollowCamera* camera = _virtualCamera.Get();
    engine::Transform* target = _finishCameraTarget.Get();
    if (camera == nullptr || target == nullptr) {
        return;
    }
    camera->SetFollow(target);
    camera->SetLookAt(target);
    // The half turn is relative to the current heading, so a second call would turn the camera
    // back again.
    camera->GetTransform().Rotate(engine::Vector3(0, 180, 0), engine::Space::Self);
    MoveToX(*target, finisherX);
}
