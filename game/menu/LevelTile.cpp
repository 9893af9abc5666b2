/*
 * Draws one level tile from a Look and turns a tap on it into Clicked with the level's index. Show
 * keeps a copy of the Look, and OnClick reads the state and level from that copy, so a tile that
 * was never shown counts as locked and ignores taps.
 */
#include "game/menu/LevelTile.h"

#include <cmath>
#include <cstdio>

namespace Rework::UI {

namespace {

const engine::Color LockedColor{0.50f, 0.53f, 0.60f, 1};
const engine::Color WonColor{0.30f, 0.72f, 0.42f, 1};
const engine::Color CurrentColor{1.00f, 0.66f, 0.18f, 1};
const engine::Color EarnedStar{1.00f, 0.84f, 0.20f, 1};
const engine::Color MissingStar{0.20f, 0.22f, 0.30f, 0.45f};

}  // namespace

std::string FormatSeconds(float seconds) {
    // Cuts instead of rounding, so 31.79 gives 31.7. The small addend makes up for float error:
    // 0.7f is stored just below 0.7 and would otherwise be cut to 0.6.
    const double tenths = std::floor(static_cast<double>(seconds) * 10.0 + 1e-6);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", tenths / 10.0);
    return text;
}

void LevelTile::Awake() {
    if (_button) {
        _button->OnClick().Add(this, &LevelTile::OnClick);
    }
}

void LevelTile::OnDestroy() {
    if (engine::Button* button = _button.Get()) {
        button->OnClick().Remove(this, &LevelTile::OnClick);
    }
}

void LevelTile::OnClick() {
    if (_look.state != LevelState::Locked) {
        Clicked(_look.level);
    }
}

void LevelTile::Show(const Look& look) {
    _look = look;
    const bool locked = look.state == LevelState::Locked;
    if (_background) {
        _background->SetColor(locked ? LockedColor : look.state == LevelState::Won ? WonColor : CurrentColor);
    }
    if (_button) {
        _button->SetInteractable(!locked);
    }
    if (_caption) {
        _caption->SetText(look.caption);
    }
    if (_detail) {
        // The current level says PLAY even when it has a best time; a level passed without a
        // record gets an empty text.
        _detail->SetText(locked                              ? "LOCKED"
                         : look.state == LevelState::Current ? "PLAY"
                         : look.bestSeconds                  ? FormatSeconds(*look.bestSeconds)
                                                             : "");
    }
    for (std::size_t i = 0; i < _stars.size(); ++i) {
        if (engine::Image* star = _stars[i].Get()) {
            star->GetGameObject().SetActive(!locked);
            star->SetColor(static_cast<int>(i) < look.stars ? EarnedStar : MissingStar);
        }
    }
}

}  // namespace Rework::UI
