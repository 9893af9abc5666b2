#pragma once

#include <string>

namespace engine {
class Engine;
}

/// Which of the game's screens is on show, by what the screens' own parts say: "shop" (the shop
/// scene), "win" or "lose" (an end screen), "countdown" (the count after START), "race" (the race
/// UI with its joystick), "pre-race" (the START button before a race), or "none". A screenshot run
/// prints it beside its picture, so a check can tell the screen without reading pixels.
std::string ScreenOnShow(engine::Engine& engine);
