#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

/// A sound held in memory as 16-bit PCM: a sound effect, loaded from a WAV file under the content
/// folder ("sounds/jump.wav") or built in code. Mono clips play positioned in 3D; stereo ones play
/// as they are. Music is streamed from its file instead (`AudioService::PlayMusic`).
class AudioClip : public Asset {
public:
    AudioClip() = default;
    /// `samples` interleaves `channels` channels. [Limit: channels 1 or 2, sampleRate > 0]
    AudioClip(int channels, int sampleRate, std::vector<std::int16_t> samples);

    /// Decodes a RIFF WAV file of 16-bit PCM, or an Ogg Vorbis file, mono or stereo; null with
    /// `error` otherwise.
    static std::shared_ptr<AudioClip> Decode(const std::string& bytes, std::string& error);

    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    const std::vector<std::int16_t>& Samples() const { return _samples; }
    /// Length in seconds.
    double Length() const;

private:
    int _channels = 1;
    int _sampleRate = 22050;
    std::vector<std::int16_t> _samples;
};

}  // namespace engine
