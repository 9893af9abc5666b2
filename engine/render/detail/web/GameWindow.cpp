#include "engine/render/detail/GameWindow.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/input/BrowserKeys.h"
#include "engine/input/Input.h"

// The web build's window: the page's canvas "#canvas" (the page stretches it over the whole view)
// with a WebGL 2 context. Its drawing buffer follows the canvas's size on the page times the
// device pixel ratio, capped at MaxPixelRatio, times the render scale (read again on the page's
// resize events). Multisampling is the renderer's own (so that it can be turned off), not the
// context's. It is a touch screen when the
// device reports touch points or a finger touched it. The page's touch, mouse, key, visibility
// and focus events are kept until the next Pump and then go to the input system and the
// callbacks, the same path as on the desktop. The page may hold the game too (a phone turned on
// its side): that counts as paused, like a hidden page.

// The touch points the device reports (0 on most desktops and laptops).
// clang-format off
EM_JS(int, knockabout_max_touch_points, (), {
    return typeof navigator.maxTouchPoints === "number" ? navigator.maxTouchPoints : 0;
});
// clang-format on

namespace engine::detail {

namespace {

constexpr const char* Canvas = "#canvas";
constexpr int SizeCheckPumps = 30;
// Phones report 3 or more; at 2 a phone's 6-inch screen still shows about 300 pixels an inch (no
// visible difference at arm's length) and draws under half the pixels of 3.
constexpr double MaxPixelRatio = 2.0;

// What the browser reported since the last Pump, in the order it came.
struct PageEvents {
    std::vector<std::function<void(InputSystem&, const GameWindow::Callbacks&)>> queued;
    int width = 1;
    int height = 1;
    double cssWidth = 1;
    double cssHeight = 1;
    // Set by the page's resize and full-screen events. Reading the canvas's size makes the
    // browser bring its layout up to date, so it is read then, and every SizeCheckPumps pumps in
    // case the page changed it some other way.
    bool resized = true;
    int pumpsSinceSizeCheck = 0;
    // A touch screen: the device reports touch points, or a finger has touched the canvas.
    bool touchScreen = false;
    float renderScale = 1;
    // Paused while the page is hidden or holds the game; `paused` is what the game was told.
    bool hidden = false;
    bool heldByPage = false;
    bool paused = false;

    // Canvas coordinates (CSS pixels from the top left) to drawable pixels from the bottom left.
    Vector2 ToPixels(long x, long y) const {
        return {static_cast<float>(x * width / cssWidth),
                static_cast<float>(height - y * height / cssHeight)};
    }
    void Add(std::function<void(InputSystem&, const GameWindow::Callbacks&)> event) {
        queued.push_back(std::move(event));
    }
};

PageEvents& Events() {
    static PageEvents events;
    return events;
}

// Matches the drawing buffer to the canvas's size on the page.
void FollowCanvasSize() {
    PageEvents& events = Events();
    events.resized = false;
    events.pumpsSinceSizeCheck = 0;
    double cssWidth = 0;
    double cssHeight = 0;
    emscripten_get_element_css_size(Canvas, &cssWidth, &cssHeight);
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), MaxPixelRatio) * events.renderScale;
    events.cssWidth = std::max(1.0, cssWidth);
    events.cssHeight = std::max(1.0, cssHeight);
    const int width = std::max(1, static_cast<int>(std::lround(events.cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(events.cssHeight * ratio)));
    if (width != events.width || height != events.height) {
        emscripten_set_canvas_element_size(Canvas, width, height);
        events.width = width;
        events.height = height;
    }
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    PageEvents& events = Events();
    events.touchScreen = true;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = e->touches[i];
        if (!touch.isChanged) {
            continue;
        }
        const std::int64_t id = touch.identifier;
        const Vector2 at = events.ToPixels(touch.targetX, touch.targetY);
        events.Add([type, id, at](InputSystem& input, const GameWindow::Callbacks&) {
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                input.QueueFingerDown(id, at);
            } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                input.QueueFingerMove(id, at);
            } else {
                input.QueueFingerUp(id, at);
            }
        });
    }
    // The page cancels the touches itself where the browser lets it (no emulated mouse events);
    // a touch the browser made uncancelable is not fought over (that would be a console error).
    return EM_FALSE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    PageEvents& events = Events();
    const Vector2 at = events.ToPixels(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        events.Add([at](InputSystem& input, const GameWindow::Callbacks&) { input.QueueMouseMove(at); });
        return EM_FALSE;
    }
    // The page numbers buttons left 0, middle 1, right 2; the input system left 0, right 1, other 2.
    const int button = e->button == 0 ? 0 : e->button == 2 ? 1 : 2;
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    events.Add([button, down, at](InputSystem& input, const GameWindow::Callbacks&) {
        input.QueueMouseButton(button, down, at);
    });
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    Key key{};
    if (!KeyFromBrowserCode(e->code, key)) {
        return EM_FALSE;  // the browser's own keys keep working
    }
    if (!e->repeat) {
        const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        Events().Add(
            [key, down](InputSystem& input, const GameWindow::Callbacks&) { input.QueueKey(key, down); });
    }
    return EM_TRUE;
}

void UpdatePaused() {
    PageEvents& events = Events();
    const bool paused = events.hidden || events.heldByPage;
    if (paused != events.paused) {
        events.paused = paused;
        events.Add(
            [paused](InputSystem&, const GameWindow::Callbacks& callbacks) { callbacks.paused(paused); });
    }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Events().hidden = e->hidden != 0;
    UpdatePaused();
    return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    Events().resized = true;
    return EM_FALSE;
}

EM_BOOL OnFullscreen(int, const EmscriptenFullscreenChangeEvent*, void*) {
    Events().resized = true;
    return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    const bool focused = type == EMSCRIPTEN_EVENT_FOCUS;
    Events().Add(
        [focused](InputSystem&, const GameWindow::Callbacks& callbacks) { callbacks.focused(focused); });
    return EM_FALSE;
}

void ListenToPage() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_touchstart_callback(Canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(Canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(Canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(Canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(Canvas, nullptr, EM_TRUE, OnMouse);
    // Moves and releases outside the canvas still belong to a drag that started on it.
    emscripten_set_mousemove_callback(window, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(window, nullptr, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(window, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(window, nullptr, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    emscripten_set_focus_callback(window, nullptr, EM_TRUE, OnFocus);
    emscripten_set_blur_callback(window, nullptr, EM_TRUE, OnFocus);
    emscripten_set_resize_callback(window, nullptr, EM_FALSE, OnResize);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                             OnFullscreen);
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::Open(const WindowSettings&, std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;  // see-through characters
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(Canvas, &attributes);
    if (context <= 0) {
        error =
            "cannot create a WebGL 2 context on the page's canvas (error " + std::to_string(context) + ")";
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    FollowCanvasSize();
    Events().touchScreen = knockabout_max_touch_points() > 0;
    ListenToPage();
    std::unique_ptr<GameWindow> window(new GameWindow());
    window->_context = reinterpret_cast<void*>(static_cast<std::intptr_t>(context));
    return window;
}

GameWindow::~GameWindow() {
    if (_context != nullptr) {
        emscripten_webgl_destroy_context(
            static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(_context)));
    }
}

int GameWindow::Width() const {
    return Events().width;
}

int GameWindow::Height() const {
    return Events().height;
}

void GameWindow::Pump(InputSystem& input, const Callbacks& callbacks) {
    if (Events().resized || ++Events().pumpsSinceSizeCheck >= SizeCheckPumps) {
        FollowCanvasSize();
    }
    input.SetTouchScreenPresent(Events().touchScreen);
    auto queued = std::move(Events().queued);
    Events().queued.clear();
    for (const auto& event : queued) {
        event(input, callbacks);
    }
}

// The browser shows the frame when the animation-frame callback returns.
void GameWindow::Present() {}

void GameWindow::SetRenderScale(float scale) {
    const float clamped = std::clamp(scale, 0.25f, 1.0f);
    if (clamped != Events().renderScale) {
        Events().renderScale = clamped;
        Events().resized = true;
    }
}

bool GameWindow::DisplayAvailable() {
    return true;
}

}  // namespace engine::detail

// The page holds the game (1) or lets it go on (0), e.g. while a phone is turned on its side.
extern "C" EMSCRIPTEN_KEEPALIVE void knockabout_page_hold(int held) {
    engine::detail::Events().heldByPage = held != 0;
    engine::detail::UpdatePaused();
}
