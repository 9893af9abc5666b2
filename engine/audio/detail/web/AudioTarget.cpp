// The browser's OpenAL layer over Web Audio.
#include "engine/audio/detail/AudioTarget.h"

#include <emscripten.h>

// Whether the OpenAL layer's audio context is suspended (browsers hold it after a call or a switch
// of apps, until the page's next touch, click or key). 0 when the layer's state cannot be read.
// clang-format off
EM_JS(int, knockabout_audio_held, (), {
    try {
        const context = typeof AL !== "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx : null;
        return context && context.state === "suspended" ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// Whether the page has had a touch, click or key: an audio context made before would be held.
EM_JS(int, knockabout_page_activated, (), {
    return typeof navigator.userActivation === "undefined" || navigator.userActivation.hasBeenActive ? 1 : 0;
});
// clang-format on

namespace engine::detail {

// Each change becomes Web Audio parameter writes, and a listener move an update of every voice:
// thirty times a second is as smooth to the ear and costs a fraction of every frame.
double VoiceSyncSeconds() {
    return 1.0 / 30;
}

bool OutputHeld() {
    return knockabout_audio_held() != 0;
}

bool OutputMayOpen() {
    return knockabout_page_activated() != 0;
}

}  // namespace engine::detail
