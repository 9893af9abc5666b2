// OpenAL Soft takes the changes cheaply: every frame.
#include "engine/audio/detail/VoiceSync.h"

namespace engine::detail {

double VoiceSyncSeconds() {
    return 0;
}

}  // namespace engine::detail
