#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/common/TwoValueVaribals.h"
#include "game/hazards/TwoValueVaribalsField.h"

class FruitBomb;

/// Fires fruit bombs (copies of FruitPrefabs::FruitBombs) from its muzzle at random moments while
/// it is switched on. Its firing routine ends with its object. Spent bombs are parked, not
/// destroyed, and fired again; when it is first switched on (or at its first shot, if the bomb
/// templates were not published yet) it parks copies of every template ahead (see ReadyPool), so a
/// shot seldom needs a new one.
class Cannon : public engine::Component {
public:
    /// Switches the cannon on; a running firing loop restarts with a fresh random pause.
    void StartFire();
    /// Switches the cannon off and ends its firing loop, if one runs.
    void StopFire();
    /// Whether the cannon is switched on.
    bool IsFire() const { return _isFire; }

    static void Reflect(engine::TypeBuilder<Cannon>& type) {
        type.Field("_projectileSpawnPoint", &Cannon::_projectileSpawnPoint)
            .Field("_maxFireTime", &Cannon::_maxFireTime)
            .Field("_explosion", &Cannon::_explosion)
            .Field("_forceShot", &Cannon::_forceShot);
    }

private:
    engine::Routine FireJob();
    /// Copies a random template to the muzzle and launches it along the muzzle's forward axis.
    void Fire();
    /// Parks, per template, as many copies as can fly at once at the average pace (a pause of half
    /// `_maxFireTime`, each shot of that template) within a bomb's lifetime; at most MaxReadyBombs.
    void ReadyPool();
    /// A parked copy of `bombTemplate` brought back at the muzzle, or a new one.
    engine::GameObject& TakeBomb(const FruitBomb& bombTemplate, const engine::Transform& muzzle);

    static constexpr int MaxReadyBombs = 8;

    struct PooledBomb {
        const FruitBomb* from;  // the template it is a copy of
        engine::Ref<FruitBomb> bomb;
    };

    /// Muzzle: pose of every new bomb.
    engine::Ref<engine::Transform> _projectileSpawnPoint;
    /// Upper end of the random pause before each shot, seconds of game time. [Limit: >= 0]
    float _maxFireTime = 0;
    /// Muzzle flash played at every shot; optional.
    engine::Ref<engine::ParticleSystem> _explosion;
    /// Launch speed range, metres per second, both ends included.
    TwoValueVaribals _forceShot;
    std::vector<PooledBomb> _pool;
    engine::RoutineHandle _fire;
    bool _isFire = false;
    bool _poolReady = false;
};
