/*
 * Names the current screen by looking for live objects of each screen in a fixed order and
 * returning at the first hit, so a later check counts only when the earlier ones found nothing.
 */
#include "ScreenOnShow.h"

#include "AutoplaySupport.h"
#include "engine/ui/Button.h"
#include "game/frame/RaceCountdown.h"
#include "game/player/Joystick.h"
#include "game/shop/FinishScreenShow.h"
#include "game/shop/ShopSetup.h"

using autoplay::FirstLive;
using autoplay::Live;

std::string ScreenOnShow(engine::Engine& engine) {
    // From the screen in front to the one behind: the end screens cover the race UI, and so on.
    if (FirstLive<Rework::UI::ShopSetup>(engine, nullptr) != nullptr) {
        return "shop";
    }
    for (const FinishScreenShow* screens : Live<FinishScreenShow>(engine, nullptr)) {
        if (const char* shown = screens->ScreenShown()) {
            return shown;
        }
    }
    // A live countdown that is not counting settles nothing; the joystick and button checks below
    // still run.
    if (const RaceCountdown* countdown = FirstLive<RaceCountdown>(engine, nullptr);
        countdown != nullptr && countdown->Counting()) {
        return "countdown";
    }
    if (FirstLive<Joystick>(engine, nullptr) != nullptr) {
        return "race";
    }
    for (const engine::Button* button : Live<engine::Button>(engine, nullptr)) {
        if (button->Name() == "StartButton") {
            return "pre-race";
        }
    }
    return "none";
}
