/*
 * Hands the zone's speed to the gear box of whatever enters; leaving changes nothing, so that
 * speed stays.
 */
#include "game/opponents/GearChangingZone.h"

#include "engine/core/GameObject.h"
#include "game/opponents/NavMeshAgentGearBox.h"

namespace Rework {

void GearChangingZone::OnTriggerEnter(engine::Collider& other) {
    if (auto* gearBox = other.GetGameObject().GetComponent<NavMeshAgentGearBox>()) {
        gearBox->SetSpeed(_agentsSpeed);
    }
}

}  // namespace Rework
