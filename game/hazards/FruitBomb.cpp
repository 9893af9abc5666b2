#include "game/hazards/FruitBomb.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/hazards/HazardHit.h"
#include "game/sound/GameSounds.h"

void FruitBomb::Start() {
    Expire(_lifeTime);
}

void FruitBomb::Expire(float delaySeconds) {
    if (_pooled) {
        engine::Deactivate(GetGameObject(), delaySeconds);
    } else {
        engine::Destroy(GetGameObject(), delaySeconds);
    }
}

void FruitBomb::Rearm(engine::Vector3 position, engine::Quaternion rotation) {
    engine::GameObject& object = GetGameObject();
    engine::Transform& transform = GetTransform();
    transform.SetPositionAndRotation(position, rotation);
    // Last among its siblings, as a new copy would be: passes over the scene meet bombs in the
    // order they were fired.
    transform.SetSiblingIndex(std::numeric_limits<std::size_t>::max());
    if (auto* body = object.GetComponent<engine::Rigidbody>()) {
        body->SetVelocity({});
        body->SetAngularVelocity({});
    }
    _splashed = false;
    engine::ResetStarts(object);
    object.SetActive(true);
}

void FruitBomb::OnCollisionEnter(const engine::Collision& collision) {
    // The bomb is not used up by a hit: it rolls on and may hit further characters. The light
    // haptic pulse for a hit first-generation player is played by that Player, one per hit.
    // It splats on a character it hits and on the first thing it lands on.
    if (HazardHit(collision, GetTransform().Position(), _force) || !_splashed) {
        _splashed = true;
        Rework::GameSounds::PlayAt(Rework::SoundCue::FruitSplat, GetTransform().Position());
    }
}
