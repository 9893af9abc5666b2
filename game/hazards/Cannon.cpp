/*
 * Fires pooled bombs from a routine. StartFire fills the pool if needed and starts FireJob, which
 * waits a random pause and calls Fire for as long as _isFire holds. Fire picks a template, gets a
 * copy from TakeBomb and launches it with an impulse. _pool lists both flying and parked copies,
 * and a copy counts as free once its object is inactive; bombs park themselves through
 * FruitBomb::Expire.
 */
#include "game/hazards/Cannon.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Instantiate.h"
#include "engine/core/Errors.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "game/hazards/FruitBomb.h"
#include "game/hazards/FruitPrefabs.h"
#include "game/sound/GameSounds.h"

void Cannon::StartFire() {
    if (!_poolReady) {
        ReadyPool();
    }
    // Without this, a second start would leave two loops running under the same _isFire flag, both
    // firing.
    if (_fire) {
        StopRoutine(_fire);
    }
    _isFire = true;
    _fire = StartRoutine(FireJob());
}

void Cannon::StopFire() {
    _isFire = false;
    // Clearing the flag is not enough: the loop tests it before the pause, so a stop during a
    // pause would still let one more shot go.
    if (_fire) {
        StopRoutine(_fire);
    }
}

engine::Routine Cannon::FireJob() {
    // No minimum pause: each one is drawn anew from [0, _maxFireTime].
    while (_isFire) {
        co_await engine::Seconds(engine::Random::Range(0.0f, _maxFireTime));
        Fire();
    }
}

void Cannon::ReadyPool() {
    // Before the level's FruitPrefabs starts there is nothing to park yet: the first shot tries again.
    _poolReady = !FruitPrefabs::FruitBombs().empty();
    for (const FruitBomb* bombTemplate : FruitPrefabs::FruitBombs()) {
        const float meanPause = _maxFireTime / 2;
        // A lifetime of 30 with _maxFireTime 10 gives a mean pause of 5 and ceil(30 / 5) = 6
        // copies; with _maxFireTime 4 the result is 15, cut to 8 below. A zero pause takes the cap
        // directly, which avoids dividing by zero.
        const float wanted = meanPause > 0 ? std::ceil(bombTemplate->LifeTime() / meanPause) : MaxReadyBombs;
        // The cap is applied while the value is still a float, because converting a float too
        // large for int is undefined. A lifetime of 0 still gives one copy.
        const int count = wanted >= 1 ? static_cast<int>(std::min(wanted, float{MaxReadyBombs})) : 1;
        for (int i = 0; i < count; ++i) {
            auto* copy = engine::InstantiateInactive(bombTemplate->GetGameObject()).GetComponent<FruitBomb>();
            copy->MarkPooled();
            _pool.push_back({bombTemplate, engine::Ref<FruitBomb>(copy)});
        }
    }
}

engine::GameObject& Cannon::TakeBomb(const FruitBomb& bombTemplate, const engine::Transform& muzzle) {
    // Destroyed copies are dropped first, because the loop below dereferences the refs without
    // testing them.
    std::erase_if(_pool, [](const PooledBomb& p) { return p.bomb.IsMissing(); });
    for (const PooledBomb& pooled : _pool) {
        if (pooled.from == &bombTemplate && !pooled.bomb->GetGameObject().ActiveSelf()) {
            pooled.bomb->Rearm(muzzle.Position(), muzzle.Rotation());
            return pooled.bomb->GetGameObject();
        }
    }
    engine::GameObject& bomb =
        engine::Instantiate(bombTemplate.GetGameObject(), muzzle.Position(), muzzle.Rotation());
    auto* copy = bomb.GetComponent<FruitBomb>();
    copy->MarkPooled();
    // The new copy joins the pool while it is still active, so it is passed over until it has been
    // parked.
    _pool.push_back({&bombTemplate, engine::Ref<FruitBomb>(copy)});
    return bomb;
}

void Cannon::Fire() {
    const auto& bombs = FruitPrefabs::FruitBombs();
    // A scene-setup fault: the cannon switches itself off and the engine logs the error.
    if (bombs.empty() || !_projectileSpawnPoint) {
        _isFire = false;
    }
    if (bombs.empty()) {
        throw engine::InvalidOperationError(
            "no fruit bomb templates to fire: the level needs a started FruitPrefabs with bombs");
    }
    if (!_projectileSpawnPoint) {
        throw engine::InvalidOperationError("the cannon has no _projectileSpawnPoint");
    }
    if (!_poolReady) {
        ReadyPool();
    }
    const FruitBomb& bombTemplate =
        *bombs[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(bombs.size())))];
    const engine::Transform& muzzle = *_projectileSpawnPoint;
    engine::GameObject& bomb = TakeBomb(bombTemplate, muzzle);
    const float speed = engine::Random::Range(_forceShot.X(), _forceShot.Y());
    // An impulse of mass × speed: every bomb leaves at `speed`, whatever it weighs.
    auto* body = bomb.GetComponent<engine::Rigidbody>();
    // With mass 2 and speed 10 the impulse is 20, which changes the velocity by 20 / 2 = 10. Rearm
    // has zeroed a reused bomb's velocity, so nothing carries over from its last flight.
    body->AddForce(bomb.GetTransform().Forward() * speed * body->Mass(), engine::ForceMode::Impulse);
    if (_explosion) {
        _explosion->Play();
    }
    Rework::GameSounds::PlayAt(Rework::SoundCue::CannonShot, muzzle.Position());
}
