// OpenAL Soft on the desktop takes changes cheaply and plays from the start.
#include "engine/audio/detail/AudioTarget.h"

namespace engine::detail {

double VoiceSyncSeconds() {
    return 0;
}

bool OutputHeld() {
    return false;
}

}  // namespace engine::detail
