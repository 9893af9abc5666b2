#pragma once

#include <memory>

namespace engine {
class InputSystem;
}

namespace engine::detail {

/// The platform's game controllers, read by polling: each Poll queues into the input system what
/// changed on the left stick and the game's buttons since the previous Poll. Several pads act as
/// one (the stronger deflection per axis, a button held on any).
class ControllerReader {
public:
    ControllerReader();
    ~ControllerReader();
    ControllerReader(const ControllerReader&) = delete;
    ControllerReader& operator=(const ControllerReader&) = delete;

    void Poll(InputSystem& input);

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace engine::detail
