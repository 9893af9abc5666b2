/*
 * Turns a physics contact with a Character into a knock-down, passing its own position as the
 * source and the meeting speed as the force.
 */
#include "game/legacy/characters/DiscardingCharacter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "game/legacy/characters/Character.h"

float DiscardingCharacter::ForceFor(float relativeSpeed) const {
    // With the default minimum of 5, a contact at 3 m/s throws with 5 and one at 12 throws with
    // 12.
    return std::max(_minForce, relativeSpeed);
}

void DiscardingCharacter::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.gameObject == nullptr) {
        return;
    }
    auto* character = collision.gameObject->GetComponent<Character>();
    if (character == nullptr) {
        return;
    }
    // relativeVelocity is the other body's velocity minus this one's (zero for a static side).
    character->OnActiveObstacleCollision(GetTransform().Position(),
                                         ForceFor(collision.relativeVelocity.Magnitude()));
}
