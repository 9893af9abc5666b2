#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioService.h"
#include "game/sound/GameSounds.h"

namespace Rework::testing {

/// How often `cue` was started on the current engine (heard or not).
inline int TimesPlayed(SoundCue cue) {
    const std::vector<engine::PlayedSound> played = engine::AudioService::Get().Played();
    return static_cast<int>(
        std::count_if(played.begin(), played.end(), [cue](const engine::PlayedSound& sound) {
            return sound.clip && sound.clip->Path() == GameSounds::ClipOf(cue);
        }));
}

}  // namespace Rework::testing
