#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/menu/SettingsPanel.h"

namespace Rework {

/// The pause of a level: the pause button, Escape (Back on phones), focus loss or minimise stop
/// game time (time scale 0) and show the resume overlay; Resume or Escape go on with the same
/// race. The overlay also restarts the level or goes home (the pre-race screen of the level the
/// player goes on with), and opens the settings. Real time runs on, so session pings go on while
/// paused.
class PauseMenu : public engine::Component {
public:
    bool IsPaused() const { return _paused; }
    /// Stops game time and shows the overlay; nothing when already paused.
    void Pause();
    /// Restores the time scale from before the pause and hides the overlay and the settings.
    void Resume();

    /// Raised with true on a pause and false on a resume.
    engine::Event<bool> PausedChanged;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    static void Reflect(engine::TypeBuilder<PauseMenu>& type) {
        type.Field("_pauseButton", &PauseMenu::_pauseButton)
            .Field("_overlay", &PauseMenu::_overlay)
            .Field("_resumeButton", &PauseMenu::_resumeButton)
            .Field("_restartButton", &PauseMenu::_restartButton)
            .Field("_homeButton", &PauseMenu::_homeButton)
            .Field("_settingsButton", &PauseMenu::_settingsButton)
            .Field("_settings", &PauseMenu::_settings);
    }

private:
    void OpenSettings();
    void Restart();
    void Home();
    void OnProgressReset();
    void ShowOverlay(bool shown);

    engine::Ref<engine::Button> _pauseButton;
    engine::Ref<engine::GameObject> _overlay;
    engine::Ref<engine::Button> _resumeButton;
    engine::Ref<engine::Button> _restartButton;
    engine::Ref<engine::Button> _homeButton;
    engine::Ref<engine::Button> _settingsButton;
    engine::Ref<SettingsPanel> _settings;
    bool _paused = false;
    float _timeScaleBefore = 1;
};

}  // namespace Rework
