/*
 * Pauses a level by setting the engine's time scale to 0 and resumes it by putting the old scale
 * back. The buttons, the "Pause" input, application pause and focus loss all lead to Pause or
 * Resume. The _paused flag makes repeated calls do nothing, which keeps the saved time scale from
 * being overwritten with 0. Restart, Home and a progress reset resume first, so time runs again
 * before the loader is called.
 */
#include "game/menu/PauseMenu.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/frame/LevelLoader.h"
#include "game/menu/SettingsPanel.h"

namespace Rework {

void PauseMenu::Awake() {
    if (_pauseButton) {
        _pauseButton->OnClick().Add(this, &PauseMenu::Pause);
    }
    if (_resumeButton) {
        _resumeButton->OnClick().Add(this, &PauseMenu::Resume);
    }
    if (_settingsButton) {
        _settingsButton->OnClick().Add(this, &PauseMenu::OpenSettings);
    }
    if (_restartButton) {
        _restartButton->OnClick().Add(this, &PauseMenu::Restart);
    }
    if (_homeButton) {
        _homeButton->OnClick().Add(this, &PauseMenu::Home);
    }
    if (_settings) {
        _settings->ProgressReset.Add(this, &PauseMenu::OnProgressReset);
    }
    ShowOverlay(false);
}

void PauseMenu::OnDestroy() {
    // A scene change while paused (reset progress, a restart) must not leave the game frozen.
    if (_paused) {
        engine::Time::SetTimeScale(_timeScaleBefore);
    }
}

void PauseMenu::Update() {
    if (!engine::Input::GetButtonDown("Pause")) {
        return;
    }
    // With the confirmation up, the first press hides it, the second closes the settings and the
    // third resumes the game.
    if (_settings && _settings->IsOpen()) {
        _settings->Back();  // one step back, as Back does on a phone
    } else if (_paused) {
        Resume();
    } else {
        Pause();
    }
}

// Coming back does not resume; the player has to do that. If focus loss is reported as well, the
// second Pause has no effect.
void PauseMenu::OnApplicationPause(bool paused) {
    if (paused) {
        Pause();
    }
}

void PauseMenu::OnApplicationFocus(bool focused) {
    if (!focused) {
        Pause();
    }
}

void PauseMenu::Pause() {
    if (_paused) {
        return;
    }
    _paused = true;
    // The old scale need not be 1: a game running at 0.5 goes on at 0.5.
    _timeScaleBefore = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0);
    ShowOverlay(true);
    engine::Log::Info("Game paused");
    // Raised last, so listeners find the flag, the time scale and the overlay already changed.
    PausedChanged(true);
}

void PauseMenu::Resume() {
    if (!_paused) {
        return;
    }
    _paused = false;
    engine::Time::SetTimeScale(_timeScaleBefore);
    if (_settings) {
        _settings->Close();
    }
    ShowOverlay(false);
    engine::Log::Info("Game resumed");
    PausedChanged(false);
}

void PauseMenu::OpenSettings() {
    if (_settings) {
        _settings->Open();
    }
}

void PauseMenu::Restart() {
    Resume();
    if (LevelLoader* loader = LevelLoader::Instance()) {
        loader->RestartLevel();
    }
}

void PauseMenu::Home() {
    Resume();
    if (LevelLoader* loader = LevelLoader::Instance()) {
        // Home is where the player goes on from: a replay gives way to the stored level.
        loader->StartLevel(loader->StoredLevelIndex());
    }
}

void PauseMenu::OnProgressReset() {
    Resume();
    if (LevelLoader* loader = LevelLoader::Instance()) {
        loader->StartLevel(0);
    }
}

// The pause button is visible exactly when the overlay is meant to be hidden.
void PauseMenu::ShowOverlay(bool shown) {
    if (_overlay) {
        _overlay->SetActive(shown);
    }
    if (_pauseButton) {
        _pauseButton->GetGameObject().SetActive(!shown);
    }
}

}  // namespace Rework
