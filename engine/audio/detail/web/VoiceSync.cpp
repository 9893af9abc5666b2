// The browser's OpenAL layer turns each change into Web Audio parameter writes, and a listener
// move into an update of every voice: thirty times a second is as smooth to the ear and costs a
// fraction of every frame.
#include "engine/audio/detail/VoiceSync.h"

namespace engine::detail {

double VoiceSyncSeconds() {
    return 1.0 / 30;
}

}  // namespace engine::detail
