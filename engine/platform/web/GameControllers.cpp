#include "engine/platform/detail/GameControllers.h"

#include <emscripten.h>

// The web build's rumble: the page's vibration API, where the browser has it (phones mostly).
// The device itself is the one "controller"; a browser without the API takes no rumble.
// clang-format off
EM_JS(int, knockabout_vibrate, (unsigned milliseconds), {
    try {
        // Before the page's first tap the browser refuses (and says so in the console).
        const activated = typeof navigator.userActivation === "undefined" || navigator.userActivation.hasBeenActive;
        return activated && typeof navigator.vibrate === "function" && navigator.vibrate(milliseconds) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

namespace engine::detail {

GameControllers::GameControllers() = default;
GameControllers::~GameControllers() = default;

int GameControllers::Rumble(std::uint16_t, std::uint16_t, std::uint32_t milliseconds, int) {
    return knockabout_vibrate(milliseconds);
}

void GameControllers::Update() {}

void GameControllers::OpenNewControllers() {}

}  // namespace engine::detail
