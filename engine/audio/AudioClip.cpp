/*
 * Turns the bytes of a sound file into interleaved 16-bit samples and works out how long they
 * play. Decode picks the Ogg or WAV path by content, not by file name, and both paths end in the
 * constructor, which rejects an unusable channel count or rate by throwing.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/detail/Wav.h"
#include "engine/core/Errors.h"

namespace engine {

AudioClip::AudioClip(int channels, int sampleRate, std::vector<std::int16_t> samples)
    : _channels(channels), _sampleRate(sampleRate), _samples(std::move(samples)) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0) {
        throw ArgumentOutOfRangeError(channels != 1 && channels != 2 ? "channels" : "sampleRate");
    }
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& bytes, std::string& error) {
    detail::WavLayout layout;
    if (detail::IsOgg(bytes)) {
        std::vector<std::int16_t> samples;
        if (!detail::DecodeOggVorbis(bytes, layout, samples, error)) {
            return nullptr;
        }
        return std::make_shared<AudioClip>(layout.channels, layout.sampleRate, std::move(samples));
    }
    if (!detail::ParseWavHeader(bytes, layout, error)) {
        return nullptr;
    }
    if (layout.dataOffset + layout.dataBytes > bytes.size()) {
        error = "WAV data is cut short";
        return nullptr;
    }
    std::vector<std::int16_t> samples(layout.dataBytes / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The unsigned casts keep a negative char from spreading its sign bits over the other
        // byte: 0xFE then 0xFF gives 0xFFFE, which is -2.
        const auto lo = static_cast<std::uint8_t>(bytes[layout.dataOffset + 2 * i]);
        const auto hi = static_cast<std::uint8_t>(bytes[layout.dataOffset + 2 * i + 1]);
        samples[i] = static_cast<std::int16_t>(lo | (hi << 8));
    }
    // Drops a trailing partial frame: 10 data bytes in stereo make 5 samples, of which 4 stay.
    samples.resize(samples.size() / static_cast<std::size_t>(layout.channels) *
                   static_cast<std::size_t>(layout.channels));
    return std::make_shared<AudioClip>(layout.channels, layout.sampleRate, std::move(samples));
}

double AudioClip::Length() const {
    return static_cast<double>(_samples.size()) / _channels / _sampleRate;
}

}  // namespace engine
