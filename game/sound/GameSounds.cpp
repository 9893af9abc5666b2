/*
 * Maps each sound cue to its clip and plays it through the engine's audio. The Clips table drives
 * everything: ClipOf indexes it, AllCues is derived from it, and Preload walks that list to load
 * the clips. The two components build on this, one for level music and one for button taps.
 */
#include "game/sound/GameSounds.h"

#include <array>

#include "engine/audio/AudioService.h"
#include "engine/ui/EventSystem.h"

namespace Rework {

namespace {

struct CueClip {
    SoundCue cue;
    const char* clip;
};

// The one table of which moment makes which sound.
constexpr std::array<CueClip, 19> Clips{{
    {SoundCue::Footstep, "sounds/footstep.wav"},
    {SoundCue::Jump, "sounds/jump.wav"},
    {SoundCue::Landing, "sounds/landing.wav"},
    {SoundCue::KnockDown, "sounds/knockdown.wav"},
    {SoundCue::GetUp, "sounds/getup.wav"},
    {SoundCue::Bumper, "sounds/bumper.wav"},
    {SoundCue::SweeperHit, "sounds/sweeper-hit.wav"},
    {SoundCue::CannonShot, "sounds/cannon-shot.wav"},
    {SoundCue::FruitSplat, "sounds/fruit-splat.wav"},
    {SoundCue::Countdown, "sounds/countdown.wav"},
    {SoundCue::Go, "sounds/go.wav"},
    {SoundCue::Overtake, "sounds/overtake.wav"},
    {SoundCue::Finish, "sounds/finish.wav"},
    {SoundCue::WinJingle, "sounds/win.wav"},
    {SoundCue::LoseJingle, "sounds/lose.wav"},
    {SoundCue::CoinTick, "sounds/coin.wav"},
    {SoundCue::Purchase, "sounds/purchase.wav"},
    {SoundCue::LowBalance, "sounds/low-balance.wav"},
    {SoundCue::UiTap, "sounds/ui-tap.wav"},
}};

// Computed at compile time from the table, so its length and order follow Clips.
constexpr std::array<SoundCue, Clips.size()> AllCues = [] {
    std::array<SoundCue, Clips.size()> cues{};
    for (std::size_t i = 0; i < Clips.size(); ++i) {
        cues[i] = Clips[i].cue;
    }
    return cues;
}();

}  // namespace

const char* GameSounds::ClipOf(SoundCue cue) {
    // The enum value is the row number, so rows must keep the enum's order: GetUp is 4 and reads
    // row 4. A new cue needs its row at the same position and a larger array size.
    return Clips[static_cast<std::size_t>(cue)].clip;
}

std::span<const SoundCue> GameSounds::All() {
    // The span views a static array, so callers may keep it.
    return AllCues;
}

void GameSounds::PlayAt(SoundCue cue, engine::Vector3 position, float volume) {
    engine::Audio::PlayAt(ClipOf(cue), position, volume);
}

void GameSounds::Play(SoundCue cue, float volume) {
    engine::Audio::Play2D(ClipOf(cue), volume);
}

void GameSounds::Preload() {
    engine::AudioService& service = engine::AudioService::Get();
    for (const SoundCue cue : All()) {
        service.LoadClip(ClipOf(cue));
    }
}

void LevelMusic::Start() {
    GameSounds::Preload();
    // An empty name starts no music, but the cues are still preloaded.
    if (!_music.empty()) {
        engine::Audio::PlayMusic(_music);
    }
}

void UiSounds::OnEnable() {
    engine::EventSystem::Get().ButtonPressed.Add(this, &UiSounds::OnClicked);
}

void UiSounds::OnDisable() {
    // Pairs with the Add in OnEnable, so taps are silent while disabled.
    engine::EventSystem::Get().ButtonPressed.Remove(this, &UiSounds::OnClicked);
}

void UiSounds::OnClicked() {
    GameSounds::Play(SoundCue::UiTap, 0.6f);
}

}  // namespace Rework
