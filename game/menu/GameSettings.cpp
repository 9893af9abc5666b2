/*
 * Keeps the player's settings as integers in the preference store and passes them on to the
 * engine. Nothing is cached here: a setter writes its key first, and Apply then reads every value
 * back through the getters. Reduced motion is only stored, so code that depends on it has to ask
 * for it.
 */
#include "game/menu/GameSettings.h"

#include <algorithm>

#include "engine/audio/AudioService.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "game/frame/LevelLoader.h"
#include "game/shop/Coins.h"
#include "game/shop/ShopSetup.h"
#include "game/shop/SkinChanger.h"

namespace Rework {

namespace {

constexpr int FullVolume = 100;

// A missing key reads as 100. A stored 250 comes back as 100 and a stored -5 as 0.
int Percent(const char* key) {
    return std::clamp(engine::Prefs::GetInt(key, FullVolume), 0, FullVolume);
}

// A missing key counts as on, and so does any nonzero value. ReducedMotion starts off, so it reads
// the store itself with a default of 0.
bool Flag(const char* key) {
    return engine::Prefs::GetInt(key, 1) != 0;
}

// The cast has to come before the division: 45 gives 0.45, while integer division would give 0.
float Share(int percent) {
    return static_cast<float>(percent) / FullVolume;
}

}  // namespace

int GameSettings::EffectsVolume() {
    return Percent(EffectsVolumePref);
}

int GameSettings::MusicVolume() {
    return Percent(MusicVolumePref);
}

bool GameSettings::Haptics() {
    return Flag(HapticsPref);
}

bool GameSettings::HighQuality() {
    return Flag(QualityPref);
}

bool GameSettings::ReducedMotion() {
    return engine::Prefs::GetInt(ReducedMotionPref, 0) != 0;
}

void GameSettings::SetReducedMotion(bool reduced) {
    engine::Prefs::SetInt(ReducedMotionPref, reduced ? 1 : 0);
}

void GameSettings::SetEffectsVolume(int percent) {
    engine::Prefs::SetInt(EffectsVolumePref, std::clamp(percent, 0, FullVolume));
    Apply();
}

void GameSettings::SetMusicVolume(int percent) {
    engine::Prefs::SetInt(MusicVolumePref, std::clamp(percent, 0, FullVolume));
    Apply();
}

void GameSettings::SetHaptics(bool on) {
    engine::Prefs::SetInt(HapticsPref, on ? 1 : 0);
    Apply();
}

void GameSettings::SetHighQuality(bool high) {
    engine::Prefs::SetInt(QualityPref, high ? 1 : 0);
    Apply();
}

void GameSettings::Apply() {
    engine::Audio::SetVolume(engine::AudioGroup::Effects, Share(EffectsVolume()));
    engine::Audio::SetVolume(engine::AudioGroup::Music, Share(MusicVolume()));
    engine::HapticsService::Get().SetEnabled(Haptics());
    engine::Engine::Current().GetService<engine::RenderService>().SetQuality(
        HighQuality() ? engine::GraphicsQuality::High() : engine::GraphicsQuality::Low());
}

// Only the store changes here. SettingsPanel::ConfirmReset raises ProgressReset afterwards, and
// PauseMenu answers it by starting level 0.
void GameSettings::ResetProgress() {
    engine::Prefs::DeleteKey(LevelLoader::LevelIndexPref);
    engine::Prefs::DeleteKey(Coins::PlayerCoinsPref);
    engine::Prefs::DeleteKey(SkinChanger::PlayerSkinPref);
    engine::Prefs::DeleteKeysStartingWith(UI::ShopSetup::SkinPrefix);
}

}  // namespace Rework
