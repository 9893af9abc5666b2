#pragma once

#include <cstdint>
#include <vector>

namespace engine::detail {

/// The game controllers connected to this machine, opened through SDL's game-controller
/// subsystem, which this object initialises itself (ref-counted, so a window's own SDL set-up is
/// left alone) and needs no window for. Controllers are found when a rumble is asked for and
/// dropped once they are unplugged. When SDL cannot start, every rumble reaches no controller.
/// Main thread only.
class GameControllers {
public:
    GameControllers();
    ~GameControllers();
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    /// Rumbles the controller whose SDL joystick instance id is `controllerId`, or every connected
    /// one when it is negative. Motor strengths are 0..65535; SDL stops the motors after
    /// `milliseconds` (see Update). Returns how many controllers took the rumble.
    int Rumble(std::uint16_t lowFrequency, std::uint16_t highFrequency, std::uint32_t milliseconds,
               int controllerId);
    /// Once a frame: lets SDL end rumbles whose time is up and closes unplugged controllers.
    void Update();

private:
    void OpenNewControllers();

    bool _available = false;
    // SDL_GameController handles, kept opaque so SDL's header stays out of this one.
    std::vector<void*> _controllers;
};

}  // namespace engine::detail
