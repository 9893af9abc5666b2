#pragma once

#include "engine/core/Component.h"
#include "engine/render/RenderService.h"

namespace Rework {

/// The player's settings, kept in the preference store, and the reset of their progress. Values
/// read back from the store are clamped into range, so a damaged store never breaks the game.
class GameSettings {
public:
    static constexpr const char* EffectsVolumePref = "settings_effects_volume";
    static constexpr const char* MusicVolumePref = "settings_music_volume";
    static constexpr const char* HapticsPref = "settings_haptics";
    static constexpr const char* QualityPref = "settings_quality";
    static constexpr const char* ReducedMotionPref = "settings_reduced_motion";

    /// Percent, 0..100; 100 when never set.
    static int EffectsVolume();
    static int MusicVolume();
    static bool Haptics();
    /// true: shadows and every particle; false: no shadows and half the particles.
    static bool HighQuality();
    /// No camera shake and no hit pause; false when never set.
    static bool ReducedMotion();

    /// Each setter stores the value and applies it at once.
    static void SetEffectsVolume(int percent);
    static void SetMusicVolume(int percent);
    static void SetHaptics(bool on);
    static void SetHighQuality(bool high);
    static void SetReducedMotion(bool reduced);

    /// Hands every stored setting to the engine (audio volumes, haptics, graphics quality).
    static void Apply();

    /// Clears the level reached, the coins, the skins bought and the skin worn; keeps the
    /// settings and the device id (which lives outside the store).
    static void ResetProgress();
};

/// Applies the stored settings when the game starts; lives in the preload scene.
class StoredSettings : public engine::Component {
public:
    void Awake() override { GameSettings::Apply(); }
};

}  // namespace Rework
