#pragma once

#include <span>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace Rework {

/// The moments of the game that make a sound. Each has one clip (`GameSounds::ClipOf`), made by
/// tools/sound-synth.
enum class SoundCue {
    Footstep,
    Jump,
    Landing,
    KnockDown,
    GetUp,
    Bumper,
    SweeperHit,
    CannonShot,
    FruitSplat,
    Countdown,
    Go,
    Overtake,
    Finish,
    WinJingle,
    LoseJingle,
    CoinTick,
    Purchase,
    LowBalance,
    UiTap,
    Fall,
};

/// Plays the game's sound cues on the engine's audio, in the effects group, and sets the mix:
/// the music sits under the effects and ducks under the moments that concern the player.
class GameSounds {
public:
    /// The music's level in the mix (-8 dB): footsteps and hazards are heard over it.
    static constexpr float MusicMixLevel = 0.4f;
    /// The music's gain while ducked (-10 dB under its level).
    static constexpr float DuckGain = 0.32f;
    /// Metres around the player (where the race is heard) within which a one-shot plays at full
    /// level: the racers beside, the hazard being passed.
    static constexpr float NearMetres = 4;

    /// Content path of the cue's clip ("sounds/jump.wav").
    static const char* ClipOf(SoundCue cue);
    /// Every cue, in declaration order.
    static std::span<const SoundCue> All();
    /// The cue heard from `position` in the world.
    static void PlayAt(SoundCue cue, engine::Vector3 position, float volume = 1);
    /// The cue heard the same everywhere (UI, jingles).
    static void Play(SoundCue cue, float volume = 1);
    /// Loads every cue's clip now (once per engine), so that a cue first heard in the middle of a
    /// race (the first knock-down, splash or fall) reads and decodes no file in that frame; and
    /// sets the mix (the music's level, the one-shots' full-level distance).
    static void Preload();
    /// Ducks the music for `seconds` of real time (the player's own knock-down or fall); the
    /// count, the start, the finish and the end jingles duck it by themselves.
    static void DuckMusic(double seconds);
    /// Seconds the music ducks under `cue` when it plays (0: not at all).
    static double DuckSecondsOf(SoundCue cue);
};

/// A level's music loop, started when the level starts; the same tune already playing (a restart)
/// plays on. Its start also preloads the cues' clips.
class LevelMusic : public engine::Component {
public:
    void Start() override;
    const std::string& Music() const { return _music; }

    static void Reflect(engine::TypeBuilder<LevelMusic>& type) { type.Field("_music", &LevelMusic::_music); }

private:
    std::string _music;
};

/// Ticks on every button press of the UI while it is enabled; lives in the preload scene.
class UiSounds : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnClicked();
};

}  // namespace Rework
