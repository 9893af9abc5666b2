// The browser's OpenAL layer plays through Web Audio and has no loopback device.
#include "engine/audio/detail/OpenAlLoopback.h"

namespace engine::detail {

ALCdevice* OpenLoopbackDevice(std::string& error) {
    error = "the browser's OpenAL has no loopback device";
    return nullptr;
}

std::vector<ALCint> LoopbackAttributes(int) {
    return {};
}

void RenderLoopbackSamples(ALCdevice*, float*, std::size_t) {}

}  // namespace engine::detail
