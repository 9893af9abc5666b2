/*
 * Both contact paths, the bumper's own collisions and the reach trigger, end in Hit, which knocks
 * the character over and plays the bumper sound.
 */
#include "game/hazards/AddForceObject.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/hazards/HazardHit.h"
#include "game/sound/GameSounds.h"

void AddForceObject::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.gameObject != nullptr) {
        Hit(*collision.gameObject);
    }
}

bool AddForceObject::Hit(engine::GameObject& character) {
    // Anything without an IDamagable stops here, so scenery touching the bumper makes no sound.
    if (!HazardHit(&character, GetTransform().Position(), _force)) {
        return false;
    }
    Rework::GameSounds::PlayAt(Rework::SoundCue::Bumper, GetTransform().Position());
    return true;
}

void BumperReach::OnTriggerEnter(engine::Collider& other) {
    const engine::Rigidbody* body = other.AttachedRigidbody();
    if (body != nullptr && !body->IsKinematic()) {
        return;  // a dynamic body touches the wall itself
    }
    if (auto* bumper = GetGameObject().GetComponentInParent<AddForceObject>()) {
        // The damagable is looked up on the body's object, which need not be the one holding the
        // collider that entered.
        bumper->Hit(body != nullptr ? body->GetGameObject() : other.GetGameObject());
    }
}
