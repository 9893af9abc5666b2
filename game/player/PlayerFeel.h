#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/race/WinnableCharacter.h"

namespace Rework {

/// What the player feels of their own race. A knock-down: a light haptic pulse, the music
/// ducked, and (unless the settings ask for reduced motion) a short hit pause and a shake of the
/// camera; a win: a success pulse; a defeat or a fall: a failure pulse and the music ducked.
/// Pulses follow the settings' haptics toggle. The hit pause and the shake run in real time:
/// the pause holds game time itself (time scale `HitPauseScale`), the shake shows through it.
class PlayerFeel : public engine::Component {
public:
    /// The time scale of a hit pause: near a stop, and not 0, so that a pause of the menu (which
    /// sets 0 and puts back what it found) is told apart.
    static constexpr float HitPauseScale = 0.02f;
    static constexpr double HitPauseSeconds = 0.07;
    static constexpr float ShakeMetres = 0.25f;
    static constexpr double ShakeSeconds = 0.35;
    static constexpr double KnockDownDuckSeconds = 0.8;

    /// Whether a hit pause holds game time now.
    bool Pausing() const { return _pauseUntil > 0; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<PlayerFeel>& t) {
        t.Field("_punchable", &PlayerFeel::_punchable).Field("_winnable", &PlayerFeel::_winnable);
    }

private:
    void OnPunched();
    void OnWon();
    void OnLost();
    void EndHitPause();

    engine::Ref<PunchableCharacter> _punchable;
    engine::Ref<WinnableCharacter> _winnable;
    double _pauseUntil = 0;  // unscaled seconds; 0: no hit pause
};

}  // namespace Rework
