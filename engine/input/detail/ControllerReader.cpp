/*
 * Merges the attached SDL game controllers into one virtual pad and passes only its changes to the
 * InputSystem. A Poll refreshes SDL's state, closes pads that have gone, opens new ones, folds the
 * readings together and compares the result with what was last sent. That remembered state and the
 * open handles live in State; if SDL's controller subsystem failed to start, Poll and the
 * destructor do nothing.
 */
#include "engine/input/detail/ControllerReader.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/Input.h"

namespace engine::detail {

namespace {

/// Deflection below which a resting stick reads zero: worn pads rest a little off centre.
constexpr float DeadZone = 0.2f;

float AxisValue(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    // SDL axes run from -32768 to 32767, so full negative deflection divides to about -1.00003;
    // the max brings it back to -1.
    return std::max(-1.0f, static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f);
}

struct PadInput {
    float x = 0;
    float y = 0;
    bool south = false;
    bool start = false;
};

PadInput Read(SDL_GameController* pad) {
    PadInput in;
    in.x = AxisValue(pad, SDL_CONTROLLER_AXIS_LEFTX);
    in.y = -AxisValue(pad, SDL_CONTROLLER_AXIS_LEFTY);  // SDL's y grows downwards
    // The zone is a circle, not a test per axis: (0.15, 0.15) has length 0.21 and passes
    // unchanged, though each part alone is below 0.2.
    if (std::hypot(in.x, in.y) < DeadZone) {
        in.x = 0;
        in.y = 0;
    }
    in.south = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A) != 0;
    in.start = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_START) != 0;
    return in;
}

// A tie keeps a, so of two pads at 0.5 and -0.5 the one earlier in the list wins.
float Stronger(float a, float b) {
    return std::abs(b) > std::abs(a) ? b : a;
}

}  // namespace

struct ControllerReader::State {
    bool available = false;
    std::vector<SDL_GameController*> pads;
    // Merged state as of the last Poll. It starts neutral, so a pad at rest queues nothing when
    // first seen.
    PadInput sent;

    void DropUnplugged() {
        std::erase_if(pads, [](SDL_GameController* pad) {
            if (SDL_GameControllerGetAttached(pad) == SDL_TRUE) {
                return false;
            }
            // The vector holds raw handles, so each must be closed before its entry is erased.
            SDL_GameControllerClose(pad);
            return true;
        });
    }

    void OpenNew() {
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index) {
            if (SDL_IsGameController(index) != SDL_TRUE) {
                continue;
            }
            // Device indices shift as pads come and go, while the instance id stays the same for
            // as long as a pad is connected.
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
            const bool open = std::any_of(pads.begin(), pads.end(), [id](SDL_GameController* pad) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id;
            });
            if (!open) {
                // A pad that fails to open is not stored, so the next Poll tries it again.
                if (SDL_GameController* pad = SDL_GameControllerOpen(index)) {
                    pads.push_back(pad);
                }
            }
        }
    }
};

ControllerReader::ControllerReader() : _state(std::make_unique<State>()) {
    _state->available = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (_state->available) {
        // Polled, as the haptics backend does: no pad events pile up in SDL's queue.
        SDL_GameControllerEventState(SDL_IGNORE);
        SDL_JoystickEventState(SDL_IGNORE);
    }
}

ControllerReader::~ControllerReader() {
    if (!_state->available) {
        return;
    }
    // Handles must be closed while the subsystem is still running.
    for (SDL_GameController* pad : _state->pads) {
        SDL_GameControllerClose(pad);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void ControllerReader::Poll(InputSystem& input) {
    if (!_state->available) {
        return;
    }
    // With pad events off, this is what notices plugged and unplugged pads and reads their state.
    SDL_GameControllerUpdate();
    _state->DropUnplugged();
    _state->OpenNew();
    // Starts neutral, so when the only pad holding a button is unplugged, the comparison below
    // queues the release.
    PadInput now;
    for (SDL_GameController* pad : _state->pads) {
        const PadInput in = Read(pad);
        now.x = Stronger(now.x, in.x);
        now.y = Stronger(now.y, in.y);
        now.south = now.south || in.south;
        now.start = now.start || in.start;
    }
    PadInput& sent = _state->sent;
    if (now.x != sent.x) {
        input.QueueControllerAxis(ControllerAxis::LeftX, now.x);
    }
    if (now.y != sent.y) {
        input.QueueControllerAxis(ControllerAxis::LeftY, now.y);
    }
    if (now.south != sent.south) {
        input.QueueControllerButton(ControllerButton::South, now.south);
    }
    if (now.start != sent.start) {
        input.QueueControllerButton(ControllerButton::Start, now.start);
    }
    sent = now;
}

}  // namespace engine::detail
