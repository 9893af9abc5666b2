#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Rework {

/// The settings screen: effects and music volume (0..100), haptics on or off, motion full or
/// reduced (no camera shake or hit pause), graphics quality high or low, and reset progress behind a
/// confirmation. Every change is stored and applied at once (GameSettings); the controls show the stored
/// values whenever the panel opens.
class SettingsPanel : public engine::Component {
public:
    void Open();
    void Close();
    bool IsOpen() const { return GetGameObject().ActiveSelf(); }
    /// Closes the confirmation if it is up, else the panel.
    void Back();

    /// Shows the confirmation; only its confirm button resets.
    void AskReset();
    void ConfirmReset();
    void CancelReset();
    bool Confirming() const { return _confirm && _confirm->ActiveSelf(); }

    /// Raised after the progress was cleared.
    engine::Event<> ProgressReset;

    void Awake() override;

    static void Reflect(engine::TypeBuilder<SettingsPanel>& type) {
        type.Field("_effectsSlider", &SettingsPanel::_effectsSlider)
            .Field("_musicSlider", &SettingsPanel::_musicSlider)
            .Field("_hapticsButton", &SettingsPanel::_hapticsButton)
            .Field("_motionButton", &SettingsPanel::_motionButton)
            .Field("_qualityButton", &SettingsPanel::_qualityButton)
            .Field("_resetButton", &SettingsPanel::_resetButton)
            .Field("_backButton", &SettingsPanel::_backButton)
            .Field("_confirm", &SettingsPanel::_confirm)
            .Field("_confirmButton", &SettingsPanel::_confirmButton)
            .Field("_cancelButton", &SettingsPanel::_cancelButton);
    }

private:
    void Wire();
    void Refresh();
    void OnEffects(float value);
    void OnMusic(float value);
    void ToggleHaptics();
    void ToggleMotion();
    void ToggleQuality();
    static void SetLabel(engine::Ref<engine::Button>& button, const std::string& text);

    engine::Ref<engine::Slider> _effectsSlider;
    engine::Ref<engine::Slider> _musicSlider;
    engine::Ref<engine::Button> _hapticsButton;
    engine::Ref<engine::Button> _motionButton;
    engine::Ref<engine::Button> _qualityButton;
    engine::Ref<engine::Button> _resetButton;
    engine::Ref<engine::Button> _backButton;
    engine::Ref<engine::GameObject> _confirm;
    engine::Ref<engine::Button> _confirmButton;
    engine::Ref<engine::Button> _cancelButton;
    bool _wired = false;
    bool _refreshing = false;
};

}  // namespace Rework
