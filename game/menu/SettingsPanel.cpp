/*
 * Connects the controls of the settings screen to GameSettings and puts a confirmation before the
 * progress reset. A slider or button handler calls a GameSettings setter; the toggles then call
 * Refresh, which reads the stored values back and redraws the controls. The panel therefore holds
 * no settings of its own, only the _wired and _refreshing guards.
 */
#include "game/menu/SettingsPanel.h"

#include <cmath>

#include "game/menu/GameSettings.h"

namespace Rework {

void SettingsPanel::Awake() {
    Wire();
}

// Called from both Awake and Open, whichever comes first. Without the flag the handlers would be
// added twice, and one tap could switch a toggle on and straight off again.
void SettingsPanel::Wire() {
    if (_wired) {
        return;
    }
    _wired = true;
    // The ranges are set before the handlers are added, so a value change caused by the new range
    // is not stored as the player's choice.
    for (engine::Slider* slider : {_effectsSlider.Get(), _musicSlider.Get()}) {
        if (slider != nullptr) {
            slider->SetRange(0, 100, true);
        }
    }
    if (_effectsSlider) {
        _effectsSlider->OnValueChanged.Add(this, &SettingsPanel::OnEffects);
    }
    if (_musicSlider) {
        _musicSlider->OnValueChanged.Add(this, &SettingsPanel::OnMusic);
    }
    const std::pair<engine::Button*, void (SettingsPanel::*)()> buttons[] = {
        {_hapticsButton.Get(), &SettingsPanel::ToggleHaptics},
        {_motionButton.Get(), &SettingsPanel::ToggleMotion},
        {_qualityButton.Get(), &SettingsPanel::ToggleQuality},
        {_resetButton.Get(), &SettingsPanel::AskReset},
        {_backButton.Get(), &SettingsPanel::Close},
        {_confirmButton.Get(), &SettingsPanel::ConfirmReset},
        {_cancelButton.Get(), &SettingsPanel::CancelReset},
    };
    for (const auto& [button, method] : buttons) {
        if (button != nullptr) {
            button->OnClick().Add(this, method);
        }
    }
}

void SettingsPanel::Open() {
    GetGameObject().SetActive(true);
    Wire();
    // Close leaves the confirmation as it is, so one that was still up when the panel closed has
    // to be hidden here.
    if (_confirm) {
        _confirm->SetActive(false);
    }
    Refresh();
}

void SettingsPanel::Close() {
    GetGameObject().SetActive(false);
}

void SettingsPanel::Back() {
    if (Confirming()) {
        CancelReset();
    } else {
        Close();
    }
}

void SettingsPanel::AskReset() {
    if (_confirm) {
        _confirm->SetActive(true);
    }
}

void SettingsPanel::ConfirmReset() {
    // The order matters: the store is cleared before ProgressReset is raised, because the listener
    // in PauseMenu starts a level at once and must not do so with the old progress.
    CancelReset();
    GameSettings::ResetProgress();
    ProgressReset();
}

void SettingsPanel::CancelReset() {
    if (_confirm) {
        _confirm->SetActive(false);
    }
}

void SettingsPanel::Refresh() {
    _refreshing = true;  // setting the sliders is not a change of the player's
    if (_effectsSlider) {
        _effectsSlider->SetValue(static_cast<float>(GameSettings::EffectsVolume()));
    }
    if (_musicSlider) {
        _musicSlider->SetValue(static_cast<float>(GameSettings::MusicVolume()));
    }
    _refreshing = false;
    SetLabel(_hapticsButton, GameSettings::Haptics() ? "Vibration: ON" : "Vibration: OFF");
    // The label is the inverse of the setting: reduced motion on reads as "Shake: OFF".
    SetLabel(_motionButton, GameSettings::ReducedMotion() ? "Shake: OFF" : "Shake: ON");
    SetLabel(_qualityButton, GameSettings::HighQuality() ? "Graphics: HIGH" : "Graphics: LOW");
}

void SettingsPanel::OnEffects(float value) {
    if (!_refreshing) {
        // Rounds to the nearest percent: 44.6 is stored as 45, where a plain cast would give 44.
        GameSettings::SetEffectsVolume(static_cast<int>(std::lround(value)));
    }
}

void SettingsPanel::OnMusic(float value) {
    if (!_refreshing) {
        GameSettings::SetMusicVolume(static_cast<int>(std::lround(value)));
    }
}

void SettingsPanel::ToggleHaptics() {
    GameSettings::SetHaptics(!GameSettings::Haptics());
    Refresh();
}

void SettingsPanel::ToggleMotion() {
    GameSettings::SetReducedMotion(!GameSettings::ReducedMotion());
    Refresh();
}

void SettingsPanel::ToggleQuality() {
    GameSettings::SetHighQuality(!GameSettings::HighQuality());
    Refresh();
}

void SettingsPanel::SetLabel(engine::Ref<engine::Button>& button, const std::string& text) {
    if (!button) {
        return;
    }
    // Uses the text found under the button; a button without one is left unchanged.
    if (auto* label = button->GetGameObject().GetComponentInChildren<engine::Text>()) {
        label->SetText(text);
    }
}

}  // namespace Rework
