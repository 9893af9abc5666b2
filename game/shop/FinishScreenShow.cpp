/*
 * Brings up the win or lose screen with its jingle and animation, and forwards the restart and
 * next buttons to the level loader. Both outcomes meet in Show, which activates the screen before
 * playing the animator state. The animator is fetched in Start, so a screen shown earlier appears
 * without its animation.
 */
#include "game/shop/FinishScreenShow.h"

#include <string>

#include "engine/core/Log.h"
#include "game/frame/LevelLoader.h"
#include "game/sound/GameSounds.h"

// Reads the live hierarchy instead of a flag, so a screen under an inactive parent does not count;
// the win screen takes precedence if both are active.
const char* FinishScreenShow::ScreenShown() const {
    if (_winScreen && _winScreen->ActiveInHierarchy()) {
        return "win";
    }
    if (_loseScreen && _loseScreen->ActiveInHierarchy()) {
        return "lose";
    }
    return nullptr;
}

void FinishScreenShow::Start() {
    if (_restartButton) {
        _restartButton->OnClick().Add(this, &FinishScreenShow::RestartLevel);
    }
    if (_nextButton) {
        _nextButton->OnClick().Add(this, &FinishScreenShow::NextLevel);
    }
    _selfAnimator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
}

void FinishScreenShow::OnDisable() {
    if (_restartButton) {
        _restartButton->OnClick().Remove(this, &FinishScreenShow::RestartLevel);
    }
    if (_nextButton) {
        _nextButton->OnClick().Remove(this, &FinishScreenShow::NextLevel);
    }
}

void FinishScreenShow::ShowWinScreen() {
    Rework::GameSounds::Play(Rework::SoundCue::WinJingle);
    Show(_winScreen, "WinScreenShow");
}

void FinishScreenShow::ShowLoseScreen() {
    Rework::GameSounds::Play(Rework::SoundCue::LoseJingle);
    // The animator looks the state up by this exact spelling, so renaming it means changing both
    // places.
    Show(_loseScreen, "LooseScreenShow");
}

void FinishScreenShow::Show(const engine::Ref<engine::GameObject>& screen, const char* state) {
    if (screen) {
        screen->SetActive(true);
    } else {
        // A missing screen is only logged; the animator state below still plays.
        engine::Log::Warning(Describe() + ": no screen to show for " + state);
    }
    if (_selfAnimator) {
        _selfAnimator->Play(state);
    }
}

void FinishScreenShow::RestartLevel() {
    if (LevelLoader* loader = LevelLoader::Instance()) {
        loader->RestartLevel();
    } else {
        engine::Log::Warning(Describe() + ": no level loader to restart the level");
    }
}

void FinishScreenShow::NextLevel() {
    if (LevelLoader* loader = LevelLoader::Instance()) {
        loader->StartNextLevel();
    } else {
        engine::Log::Warning(Describe() + ": no level loader to start the next level");
    }
}
