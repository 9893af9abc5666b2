/*
 * Start colours the rig's renderers once; LateUpdate then casts a ray down from the hips and
 * shows, moves or hides the ring by the result.
 */
#include "game/player/PlayerHighlight.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/MeshRenderer.h"

namespace Rework {

namespace {

// Above the ground by this much, so the ring never flickers into the track.
constexpr float RingLift = 0.03f;

}  // namespace

void PlayerHighlight::Start() {
    if (!_model) {
        return;
    }
    // Passing true takes in inactive objects, so a skin put on later already has the colour.
    for (engine::MeshRenderer* renderer :
         _model->GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        renderer->SetSeeThrough(_seeThrough);
    }
}

void PlayerHighlight::LateUpdate() {
    if (!_ring || !_hips) {
        return;
    }
    engine::RaycastHit hit;
    // Trigger volumes are skipped, so the ring rests on solid colliders only.
    const bool ground =
        engine::Physics::Raycast(_hips->Position(), engine::Vector3::Down(), &hit, _groundReach, _groundMask,
                                 engine::QueryTriggerInteraction::Ignore);
    engine::GameObject& ring = _ring->GetGameObject();
    if (ground != ring.ActiveSelf()) {
        ring.SetActive(ground);
    }
    if (ground) {
        // Ground at height 2 puts the ring at 2.03.
        _ring->SetPosition(hit.point + engine::Vector3::Up() * RingLift);
    }
}

}  // namespace Rework
