#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

/// A fired fruit bomb: knocks over every character it touches until it removes itself after its
/// lifetime (or an ObjectDestroyer removes it earlier). Its object also carries a rigid body and a
/// collider. Templates of it live in prefabs and never run; cannons fire copies.
class FruitBomb : public engine::Component {
public:
    /// Hit strength handed to IDamagable: velocity change of the thrown character, metres per second.
    float Force() const { return _force; }
    /// Seconds of game time from the bomb's first frame to its removal.
    float LifeTime() const { return _lifeTime; }

    /// Removes the bomb `delaySeconds` of game time from now (the earliest removal asked wins):
    /// parks it when it belongs to a cannon's pool, destroys it otherwise.
    void Expire(float delaySeconds);
    /// Marks a cannon's copy: it is parked at its end, for Rearm.
    void MarkPooled() { _pooled = true; }
    /// Brings a parked copy back as a new one: posed, at rest, unsplashed, alive (its lifetime
    /// starts in the next start pass).
    void Rearm(engine::Vector3 position, engine::Quaternion rotation);

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<FruitBomb>& type) {
        type.Field("_force", &FruitBomb::_force)
            .Field("_minTorque", &FruitBomb::_minTorque)
            .Field("_maxTorque", &FruitBomb::_maxTorque)
            .Field("_lifeTime", &FruitBomb::_lifeTime);
    }

private:
    float _force = 10;
    // The spin range is a bomb setting that firing does not use: bombs leave without added spin.
    float _minTorque = 10;
    float _maxTorque = 20;
    float _lifeTime = 30;
    bool _splashed = false;
    bool _pooled = false;
};
