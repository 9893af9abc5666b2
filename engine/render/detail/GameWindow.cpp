/*
 * Opens an SDL window with an OpenGL context and turns its device events into input calls. `Open`
 * returns either a finished window or null with a reason, and the destructor copes with a
 * half-built one. `Pump` drains the SDL queue: mouse, finger and key events go to the input
 * system, positions in drawable pixels, while quit, minimise and focus changes go to the
 * callbacks. SDL video is started by `DisplayAvailable` or `Open`, whichever runs first, and is
 * left running.
 */
#include "engine/render/detail/GameWindow.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/input/Input.h"

namespace engine::detail {

namespace {

SDL_Window* AsWindow(void* window) {
    return static_cast<SDL_Window*>(window);
}

// Matches by key symbol, so letters follow the keyboard layout and not the key's position. On
// false `key` is left untouched and the caller drops the event; a new key needs a case here before
// the input system can see it.
bool MapKey(SDL_Keycode code, Key& key) {
    switch (code) {
        case SDLK_SPACE:
            key = Key::Space;
            return true;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // a phone's Back
            key = Key::Escape;
            return true;
        case SDLK_RETURN:
            key = Key::Return;
            return true;
        case SDLK_LEFT:
            key = Key::Left;
            return true;
        case SDLK_RIGHT:
            key = Key::Right;
            return true;
        case SDLK_UP:
            key = Key::Up;
            return true;
        case SDLK_DOWN:
            key = Key::Down;
            return true;
        case SDLK_a:
            key = Key::A;
            return true;
        case SDLK_d:
            key = Key::D;
            return true;
        case SDLK_s:
            key = Key::S;
            return true;
        case SDLK_w:
            key = Key::W;
            return true;
        case SDLK_c:
            key = Key::C;
            return true;
        case SDLK_LSHIFT:
            key = Key::LeftShift;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Each failure stores SDL's message in `error` before returning, because the half-built window's
// destructor may then make further SDL calls that could replace it.
std::unique_ptr<GameWindow> GameWindow::Open(const WindowSettings& settings, std::string& error) {
    // Touches stay touches and mouse clicks stay clicks: the input system merges them itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // see-through characters
    // The constructor is private, so `std::make_unique` cannot reach it. Owning the object from
    // here on means an early return frees whatever exists so far.
    std::unique_ptr<GameWindow> window(new GameWindow());
    window->_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       settings.width, settings.height,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window->_window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    window->_context = SDL_GL_CreateContext(AsWindow(window->_window));
    if (window->_context == nullptr) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // Swaps wait for the display's refresh. The result is ignored, so a driver that refuses does
    // not keep the window from opening.
    SDL_GL_SetSwapInterval(1);
    return window;
}

// The context goes before the window it was made for; either may be null when `Open` gave up
// halfway.
GameWindow::~GameWindow() {
    if (_context != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    }
    if (_window != nullptr) {
        SDL_DestroyWindow(AsWindow(_window));
    }
    // SDL video stays up until the process ends: shutting it down unloads the GL driver, whose
    // own allocations would then show up as leaks without a name in sanitizer runs.
}

int GameWindow::Width() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(AsWindow(_window), &w, &h);
    return w;
}

int GameWindow::Height() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(AsWindow(_window), &w, &h);
    return h;
}

// Empties the whole queue in one call, with the sizes read once at the start. The callbacks are
// called unchecked, and an empty `std::function` would throw.
void GameWindow::Pump(InputSystem& input, const Callbacks& callbacks) {
    const float width = static_cast<float>(Width());
    const float height = static_cast<float>(Height());
    int windowW = 1;
    int windowH = 1;
    SDL_GetWindowSize(AsWindow(_window), &windowW, &windowH);
    // Mouse events come in window points, finger events in 0..1; input wants drawable pixels
    // with the origin at the bottom left.
    const auto mouse = [&](int x, int y) {
        // With a 540x960 window and a 1080x1920 drawable, a click at (100, 200) becomes x = 100 *
        // 1080 / 540 = 200 and y = 1920 - 200 * 1920 / 960 = 1520.
        return Vector2{x * width / windowW, height - y * height / windowH};
    };
    // A touch at (0.5, 0.25) on the same drawable becomes (540, 1920 - 480) = (540, 1440).
    const auto finger = [&](float x, float y) { return Vector2{x * width, height - y * height}; };
    input.SetTouchScreenPresent(SDL_GetNumTouchDevices() > 0);
    input.PollControllers();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
                callbacks.quit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    callbacks.paused(true);
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    callbacks.paused(false);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    callbacks.focused(true);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    callbacks.focused(false);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL can also report a touch as a mouse click; such copies are skipped so that
                // one tap does not arrive twice.
                if (e.button.which != SDL_TOUCH_MOUSEID) {
                    // Any button that is neither left nor right counts as 2, side buttons
                    // included.
                    const int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                                       : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                             : 2;
                    input.QueueMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN,
                                           mouse(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    input.QueueMouseMove(mouse(e.motion.x, e.motion.y));
                }
                break;
            case SDL_FINGERDOWN:
                input.QueueFingerDown(static_cast<std::int64_t>(e.tfinger.fingerId),
                                      finger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                input.QueueFingerMove(static_cast<std::int64_t>(e.tfinger.fingerId),
                                      finger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                input.QueueFingerUp(static_cast<std::int64_t>(e.tfinger.fingerId),
                                    finger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                Key key{};
                // A held key sends repeated down events; only the first passes, so the input
                // system sees one press and one release.
                if (e.key.repeat == 0 && MapKey(e.key.keysym.sym, key)) {
                    input.QueueKey(key, e.type == SDL_KEYDOWN);
                }
                break;
            }
            default:
                break;
        }
    }
}

void GameWindow::Present() {
    SDL_GL_SwapWindow(AsWindow(_window));
}

void GameWindow::SetRenderScale(float) {}

bool GameWindow::DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
        return false;
    }
    // Stays initialised for the window that follows (see the destructor).
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace engine::detail

// Sanitizer builds: the system's D-Bus library keeps a buffer for the life of the process, which
// the leak checker would report at exit of the game (tests read cmake/lsan.supp). Unused in other
// builds.
extern "C" const char* __lsan_default_suppressions() {
    // One rule per line; this one drops leaks whose call stack goes through a module of that name.
    return "leak:libdbus-1.so\n";
}
