#pragma once

#include <AL/alc.h>

#include <cstddef>
#include <string>
#include <vector>

// The loopback device that mixes into memory for tests: an OpenAL Soft extension on the desktop;
// the browser's OpenAL layer has none.
namespace engine::detail {

/// Null (with `error`) where there is no loopback device.
ALCdevice* OpenLoopbackDevice(std::string& error);
/// The context attributes of a stereo float loopback device at `rate` (without the final 0).
std::vector<ALCint> LoopbackAttributes(int rate);
/// Mixes the next `frames` stereo frames of loopback device `device` into `out`.
void RenderLoopbackSamples(ALCdevice* device, float* out, std::size_t frames);

}  // namespace engine::detail
