#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

/// Where the samples of a 16-bit PCM WAV file are, read from its header.
struct WavLayout {
    int channels = 0;
    int sampleRate = 0;
    std::size_t dataOffset = 0;  ///< bytes from the start of the file
    std::size_t dataBytes = 0;
};

/// Reads the header of a WAV file from its first bytes (at least up to the data chunk); false
/// with `error` when it is not 16-bit PCM with one or two channels.
bool ParseWavHeader(std::string_view bytes, WavLayout& layout, std::string& error);

/// Whether the bytes begin an Ogg stream. Sound files may hold Ogg Vorbis in place of a WAV
/// (the web build's packaging compresses long music so); they are decoded whole.
bool IsOgg(std::string_view bytes);

/// Decodes a whole Ogg Vorbis file into interleaved 16-bit samples; false with `error` when it
/// is not Ogg Vorbis with one or two channels.
bool DecodeOggVorbis(std::string_view bytes, WavLayout& layout, std::vector<std::int16_t>& samples,
                     std::string& error);

/// Reads a WAV file's samples a piece at a time, for music that is not held in memory whole (an
/// Ogg Vorbis file is decoded at once and read from memory).
class WavStream {
public:
    /// False with `error` when the file cannot be read or is not a WAV this engine plays.
    bool Open(const std::string& file, std::string& error);
    const WavLayout& Layout() const { return _layout; }
    /// Up to `frames` frames (one sample per channel) into `out`; wraps to the start when `loop`.
    /// Returns the frames read; 0 at the end of a non-looping stream.
    std::size_t Read(std::size_t frames, bool loop, std::vector<std::int16_t>& out);

private:
    std::size_t ReadDecoded(std::size_t frames, bool loop, std::vector<std::int16_t>& out);

    std::ifstream _file;
    WavLayout _layout;
    std::vector<std::int16_t> _decoded;  ///< the whole of an Ogg Vorbis file's samples
    std::size_t _position = 0;           ///< bytes into the data chunk
};

}  // namespace engine::detail
