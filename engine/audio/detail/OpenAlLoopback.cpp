// OpenAL Soft's loopback device (the ALC_SOFT_loopback extension).
#include "engine/audio/detail/OpenAlLoopback.h"

#include <AL/alext.h>

namespace engine::detail {

// The extension check must come first, because the address looked up below is called without a
// null test.
ALCdevice* OpenLoopbackDevice(std::string& error) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
        error = "the OpenAL library has no loopback device";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open(nullptr);
    if (device == nullptr) {
        error = "cannot open the OpenAL loopback device";
    }
    return device;
}

// Name and value pairs; the caller appends the closing 0 before handing the list to OpenAL.
std::vector<ALCint> LoopbackAttributes(int rate) {
    return {ALC_FORMAT_CHANNELS_SOFT,
            ALC_STEREO_SOFT,
            ALC_FORMAT_TYPE_SOFT,
            ALC_FLOAT_SOFT,
            ALC_FREQUENCY,
            rate,
            ALC_HRTF_SOFT,
            ALC_FALSE};
}

// With the stereo float attributes above, `out` needs room for two floats per frame: 512 frames
// fill 1024 floats.
void RenderLoopbackSamples(ALCdevice* device, float* out, std::size_t frames) {
    // Looked up on the first call and kept for later ones.
    static auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    render(device, out, static_cast<ALCsizei>(frames));
}

}  // namespace engine::detail
