#include "game/player/PlayerFeel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "game/menu/GameSettings.h"
#include "game/sound/GameSounds.h"

namespace Rework {

void PlayerFeel::Start() {
    engine::HapticsService::Get().Prepare();  // a pulse in the race allocates nothing
}

void PlayerFeel::OnEnable() {
    if (_punchable) {
        _punchable->Punched.Add(this, &PlayerFeel::OnPunched);
    }
    if (_winnable) {
        _winnable->Won.Add(this, &PlayerFeel::OnWon);
        _winnable->Lost.Add(this, &PlayerFeel::OnLost);
    }
}

void PlayerFeel::OnDisable() {
    if (_punchable) {
        _punchable->Punched.Remove(this, &PlayerFeel::OnPunched);
    }
    if (_winnable) {
        _winnable->Won.Remove(this, &PlayerFeel::OnWon);
        _winnable->Lost.Remove(this, &PlayerFeel::OnLost);
    }
    EndHitPause();
}

void PlayerFeel::Update() {
    if (Pausing() && engine::Time::UnscaledTime() >= _pauseUntil) {
        EndHitPause();
    }
}

void PlayerFeel::OnPunched() {
    engine::Haptics::LightImpact();
    GameSounds::DuckMusic(KnockDownDuckSeconds);
    if (GameSettings::ReducedMotion()) {
        return;
    }
    if (engine::Time::TimeScale() == 1.0f) {  // not over the menu's pause or another change
        engine::Time::SetTimeScale(HitPauseScale);
        _pauseUntil = engine::Time::UnscaledTime() + HitPauseSeconds;
    }
    if (const engine::Camera* camera = engine::Camera::Main()) {
        if (auto* follow = camera->GetGameObject().GetComponent<engine::FollowCamera>()) {
            follow->Shake(ShakeMetres, ShakeSeconds);
        }
    }
}

void PlayerFeel::OnWon() {
    engine::Haptics::Success();
}

void PlayerFeel::OnLost() {
    engine::Haptics::Failure();
    GameSounds::DuckMusic(KnockDownDuckSeconds);
}

void PlayerFeel::EndHitPause() {
    // Only the hit pause's own scale is put back: a pause of the menu that came meanwhile keeps
    // its 0, and puts the hit pause's scale back on resume, which the next Update then ends.
    if (Pausing() && engine::Time::TimeScale() == HitPauseScale) {
        engine::Time::SetTimeScale(1);
        _pauseUntil = 0;
    } else if (Pausing() && engine::Time::TimeScale() != 0) {
        _pauseUntil = 0;  // something else set its own scale: leave it
    }
}

}  // namespace Rework
