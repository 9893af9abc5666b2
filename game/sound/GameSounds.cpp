/*
 * Turns sound cues into engine audio calls through one constant table that gives each cue its clip
 * and the time the music ducks under it. PlayAt and Play look the cue up, start the clip and then
 * duck the music if the table says so. LevelMusic loads the clips and sets the mix as a level
 * starts, and UiSounds plays the tap cue on button presses.
 */
#include "game/sound/GameSounds.h"

#include <array>

#include "engine/audio/AudioService.h"
#include "engine/ui/EventSystem.h"

namespace Rework {

namespace {

// A cue's enum value is its index into Clips, so the rows must follow the order of SoundCue: Jump
// is 1 and reads the second row. A row out of place would play another cue's sound without any
// error.
struct CueClip {
    SoundCue cue;
    const char* clip;
    double duckSeconds;  // the music ducks under the cue this long
};

// The one table of which moment makes which sound.
constexpr std::array<CueClip, 20> Clips{{
    {SoundCue::Footstep, "sounds/footstep.wav", 0},
    {SoundCue::Jump, "sounds/jump.wav", 0},
    {SoundCue::Landing, "sounds/landing.wav", 0},
    {SoundCue::KnockDown, "sounds/knockdown.wav", 0},
    {SoundCue::GetUp, "sounds/getup.wav", 0},
    {SoundCue::Bumper, "sounds/bumper.wav", 0},
    {SoundCue::SweeperHit, "sounds/sweeper-hit.wav", 0},
    {SoundCue::CannonShot, "sounds/cannon-shot.wav", 0},
    {SoundCue::FruitSplat, "sounds/fruit-splat.wav", 0},
    {SoundCue::Countdown, "sounds/countdown.wav", 0.3},
    {SoundCue::Go, "sounds/go.wav", 0.5},
    {SoundCue::Overtake, "sounds/overtake.wav", 0},
    {SoundCue::Finish, "sounds/finish.wav", 0.6},
    {SoundCue::WinJingle, "sounds/win.wav", 1.4},
    {SoundCue::LoseJingle, "sounds/lose.wav", 1.4},
    {SoundCue::CoinTick, "sounds/coin.wav", 0},
    {SoundCue::Purchase, "sounds/purchase.wav", 0},
    {SoundCue::LowBalance, "sounds/low-balance.wav", 0},
    {SoundCue::UiTap, "sounds/ui-tap.wav", 0},
    {SoundCue::Fall, "sounds/fall.wav", 0},
}};

// Built from Clips at compile time, so the list cannot fall out of step with the table; its static
// storage keeps the span from All valid.
constexpr std::array<SoundCue, Clips.size()> AllCues = [] {
    std::array<SoundCue, Clips.size()> cues{};
    for (std::size_t i = 0; i < Clips.size(); ++i) {
        cues[i] = Clips[i].cue;
    }
    return cues;
}();

}  // namespace

const char* GameSounds::ClipOf(SoundCue cue) {
    return Clips[static_cast<std::size_t>(cue)].clip;
}

std::span<const SoundCue> GameSounds::All() {
    return AllCues;
}

double GameSounds::DuckSecondsOf(SoundCue cue) {
    return Clips[static_cast<std::size_t>(cue)].duckSeconds;
}

void GameSounds::PlayAt(SoundCue cue, engine::Vector3 position, float volume) {
    engine::Audio::PlayAt(ClipOf(cue), position, volume);
    if (DuckSecondsOf(cue) > 0) {
        DuckMusic(DuckSecondsOf(cue));
    }
}

void GameSounds::Play(SoundCue cue, float volume) {
    engine::Audio::Play2D(ClipOf(cue), volume);
    if (DuckSecondsOf(cue) > 0) {
        DuckMusic(DuckSecondsOf(cue));
    }
}

void GameSounds::DuckMusic(double seconds) {
    engine::AudioService::Get().Duck(engine::AudioGroup::Music, DuckGain, seconds);
}

void GameSounds::Preload() {
    engine::AudioService& service = engine::AudioService::Get();
    service.SetMixLevel(engine::AudioGroup::Music, MusicMixLevel);
    service.SetOneShotMinDistance(NearMetres);
    for (const SoundCue cue : All()) {
        service.LoadClip(ClipOf(cue));
    }
}

void LevelMusic::Start() {
    // Comes before PlayMusic so that the music's mix level is already set when the track begins.
    GameSounds::Preload();
    if (!_music.empty()) {
        engine::Audio::PlayMusic(_music);
    }
}

void UiSounds::OnEnable() {
    engine::EventSystem::Get().ButtonPressed.Add(this, &UiSounds::OnClicked);
}

void UiSounds::OnDisable() {
    engine::EventSystem::Get().ButtonPressed.Remove(this, &UiSounds::OnClicked);
}

void UiSounds::OnClicked() {
    GameSounds::Play(SoundCue::UiTap, 0.6f);
}

}  // namespace Rework
