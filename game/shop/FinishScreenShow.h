#pragma once

#include "engine/anim/Animator.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/shop/IFinishScreen.h"

/// The end screens of a level: shows the win or the lose screen when the race is decided, and
/// sends the screens' restart and next buttons to the level loader. The buttons are connected at
/// the first start only and disconnected when the component is disabled.
class FinishScreenShow : public engine::Component, public IFinishScreen {
public:
    /// Activates the win screen, then plays "WinScreenShow" on this object's animator.
    void ShowWinScreen() override;
    /// Activates the lose screen, then plays "LooseScreenShow" on this object's animator.
    void ShowLoseScreen() override;

    /// "win" or "lose" while that screen is on show, else null.
    const char* ScreenShown() const;

    void Start() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<FinishScreenShow>& t) {
        using T = FinishScreenShow;
        t.Field("_loseScreen", &T::_loseScreen)
            .Field("_winScreen", &T::_winScreen)
            .Field("_restartButton", &T::_restartButton)
            .Field("_nextButton", &T::_nextButton)
            .Field("_levelCounts", &T::_levelCounts);
    }

private:
    void Show(const engine::Ref<engine::GameObject>& screen, const char* state);
    void RestartLevel();
    void NextLevel();

    engine::Ref<engine::GameObject> _loseScreen;
    engine::Ref<engine::GameObject> _winScreen;
    engine::Ref<engine::Button> _restartButton;
    engine::Ref<engine::Button> _nextButton;
    /// Scene setting; nothing reads it.
    int _levelCounts = 0;
    engine::Ref<engine::Animator> _selfAnimator;
};
