#include "engine/platform/detail/GameControllers.h"

#include <SDL.h>

#include <algorithm>

namespace engine::detail {

namespace {
SDL_GameController* AsController(void* handle) {
    return static_cast<SDL_GameController*>(handle);
}

SDL_JoystickID InstanceId(void* handle) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(AsController(handle)));
}
}  // namespace

GameControllers::GameControllers() {
    _available = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (_available) {
        // Controllers are polled, never read through events: nothing drains SDL's queue in a
        // headless run, so pad events would only pile up there.
        SDL_GameControllerEventState(SDL_IGNORE);
        SDL_JoystickEventState(SDL_IGNORE);
    }
}

GameControllers::~GameControllers() {
    if (!_available) {
        return;
    }
    for (void* controller : _controllers) {
        SDL_GameControllerClose(AsController(controller));
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int GameControllers::Rumble(std::uint16_t lowFrequency, std::uint16_t highFrequency,
                            std::uint32_t milliseconds, int controllerId) {
    if (!_available) {
        return 0;
    }
    Update();
    OpenNewControllers();
    int rumbled = 0;
    for (void* controller : _controllers) {
        if (controllerId >= 0 && InstanceId(controller) != controllerId) {
            continue;
        }
        // A pad without motors refuses; that is no fault of the pulse.
        if (SDL_GameControllerRumble(AsController(controller), lowFrequency, highFrequency, milliseconds) ==
            0) {
            ++rumbled;
        }
    }
    return rumbled;
}

void GameControllers::Update() {
    if (!_available || _controllers.empty()) {
        return;
    }
    // Joystick events are off, so SDL's event pump no longer updates pads: this ends rumbles
    // that have run their time and notices unplugged pads.
    SDL_GameControllerUpdate();
    std::erase_if(_controllers, [](void* controller) {
        if (SDL_GameControllerGetAttached(AsController(controller)) == SDL_TRUE) {
            return false;
        }
        SDL_GameControllerClose(AsController(controller));
        return true;
    });
}

void GameControllers::OpenNewControllers() {
    if (_controllers.empty()) {
        // Nothing open yet, so Update did not run SDL's device detection.
        SDL_GameControllerUpdate();
    }
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (SDL_IsGameController(index) != SDL_TRUE) {
            continue;
        }
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        const bool open = std::any_of(_controllers.begin(), _controllers.end(),
                                      [id](void* controller) { return InstanceId(controller) == id; });
        if (open) {
            continue;
        }
        if (SDL_GameController* controller = SDL_GameControllerOpen(index)) {
            _controllers.push_back(controller);
        }
    }
}

}  // namespace engine::detail
