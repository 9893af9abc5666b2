// OpenAL Soft on the desktop takes changes cheaply and plays from the start.
#include "engine/audio/detail/AudioTarget.h"

namespace engine::detail {

double VoiceSyncSeconds() {
    return 0;
}

bool OutputHeld() {
    return false;
}

bool OutputMayOpen() {
    return true;
}

}  // namespace engine::detail
