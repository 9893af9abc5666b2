/*
 * Turns sound files into interleaved 16-bit samples. Opening a stream looks at the first bytes: an
 * Ogg file is decoded whole into memory, while for a WAV only the header is parsed and the file
 * stays open at its samples. Reading then copies from memory or pulls from the file, depending on
 * whether decoded samples exist. Both ways keep their place in the same byte position, so a stream
 * must be opened successfully before it is read, and each read carries on where the last one
 * ended.
 */
#include "engine/audio/detail/Wav.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

// The declarations only; the implementation is Debian's libstb on the desktop and compiled once
// in the web build.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace engine::detail {

namespace {

// Little-endian: starting from the highest byte, each step shifts the value up, so 44 AC 00 00
// (hex) gives 0xAC44 = 44100. The cast to an unsigned byte stops a negative char from filling the
// upper bits. The caller must make sure four bytes exist at `at`.
std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

std::uint16_t ReadU16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

}  // namespace

// Walks the chunks after the 12-byte RIFF header, skipping unknown ones, and stops at the data
// chunk. `layout` may be partly filled on failure.
bool ParseWavHeader(std::string_view bytes, WavLayout& layout, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        const std::size_t size = ReadU32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size()) {
                error = "WAV format chunk is cut short";
                return false;
            }
            const int format = ReadU16(bytes, body);
            layout.channels = ReadU16(bytes, body + 2);
            layout.sampleRate = static_cast<int>(ReadU32(bytes, body + 4));
            const int bits = ReadU16(bytes, body + 14);
            if (format != 1 || bits != 16 || (layout.channels != 1 && layout.channels != 2) ||
                layout.sampleRate <= 0) {
                error = "WAV must be 16-bit PCM, mono or stereo";
                return false;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                error = "WAV data comes before its format";
                return false;
            }
            layout.dataOffset = body;
            // The size as the header declares it, not checked against the file; `WavStream::Open`
            // cuts it down.
            layout.dataBytes = size;
            return true;
        }
        // Chunks are padded to an even length that their size leaves out: a size of 5 moves on by
        // 6.
        at = body + size + (size & 1);
    }
    error = "WAV file has no data chunk";
    return false;
}

bool IsOgg(std::string_view bytes) {
    return bytes.starts_with("OggS");
}

bool DecodeOggVorbis(std::string_view bytes, WavLayout& layout, std::vector<std::int16_t>& samples,
                     std::string& error) {
    int channels = 0;
    int rate = 0;
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &channels, &rate, &decoded);
    if (frames <= 0 || decoded == nullptr || (channels != 1 && channels != 2) || rate <= 0) {
        // The decoder allocates with malloc, so the samples are freed here; a null pointer is
        // fine.
        std::free(decoded);
        error = "not an Ogg Vorbis file of one or two channels";
        return false;
    }
    samples.assign(decoded, decoded + static_cast<std::ptrdiff_t>(frames) * channels);
    std::free(decoded);
    layout = WavLayout{channels, rate, 0, samples.size() * 2};
    return true;
}

bool WavStream::Open(const std::string& file, std::string& error) {
    _file.open(file, std::ios::binary);
    if (!_file) {
        error = "cannot read " + file;
        return false;
    }
    std::string head(4096, '\0');
    _file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(_file.gcount()));
    // A file shorter than the buffer leaves the stream failed at its end, and the seeks below
    // would not work.
    _file.clear();
    _decoded.clear();
    _position = 0;
    if (IsOgg(head)) {
        _file.seekg(0);
        const std::string whole((std::istreambuf_iterator<char>(_file)), std::istreambuf_iterator<char>());
        if (!DecodeOggVorbis(whole, _layout, _decoded, error)) {
            error = file + ": " + error;
            return false;
        }
        return true;
    }
    if (!ParseWavHeader(head, _layout, error)) {
        error = file + ": " + error;
        return false;
    }
    _file.seekg(0, std::ios::end);
    const auto fileSize = static_cast<std::size_t>(_file.tellg());
    // The inner min keeps the subtraction from wrapping when the offset lies past the end. With
    // 1044 bytes in the file, offset 44 and 5000 declared, 1000 remain.
    _layout.dataBytes = std::min(_layout.dataBytes, fileSize - std::min(fileSize, _layout.dataOffset));
    // At least one whole frame is required: with none, a looping `Read` would rewind forever.
    if (_layout.dataBytes < static_cast<std::size_t>(2 * _layout.channels)) {
        error = file + ": WAV file has no samples";
        return false;
    }
    _position = 0;
    _file.seekg(static_cast<std::streamoff>(_layout.dataOffset));
    return true;
}

std::size_t WavStream::Read(std::size_t frames, bool loop, std::vector<std::int16_t>& out) {
    const std::size_t frameBytes = 2 * static_cast<std::size_t>(_layout.channels);
    // Drops a trailing partial frame: 1003 bytes of stereo leave 1000.
    const std::size_t usable = _layout.dataBytes / frameBytes * frameBytes;
    out.assign(frames * static_cast<std::size_t>(_layout.channels), 0);
    std::size_t done = 0;
    // Must follow the assign above, as `ReadDecoded` copies into an `out` already sized for the
    // full request.
    if (!_decoded.empty()) {
        return ReadDecoded(frames, loop, out);
    }
    while (done < frames) {
        if (_position >= usable) {
            if (!loop) {
                break;
            }
            _position = 0;
            _file.clear();
            _file.seekg(static_cast<std::streamoff>(_layout.dataOffset));
        }
        const std::size_t take = std::min(frames - done, (usable - _position) / frameBytes);
        std::string raw(take * frameBytes, '\0');
        _file.read(raw.data(), static_cast<std::streamsize>(raw.size()));
        const auto got = static_cast<std::size_t>(_file.gcount()) / frameBytes;
        for (std::size_t i = 0; i < got * static_cast<std::size_t>(_layout.channels); ++i) {
            out[done * static_cast<std::size_t>(_layout.channels) + i] =
                static_cast<std::int16_t>(ReadU16(raw, 2 * i));
        }
        done += got;
        _position += got * frameBytes;
        // Without leaving here, a read that yields nothing would repeat endlessly, as the position
        // no longer advances.
        if (got < take) {
            break;  // the file shrank under us; play what there is
        }
    }
    out.resize(done * static_cast<std::size_t>(_layout.channels));
    return done;
}

// Counts in frames and converts the byte position on entry and exit. With 100 stereo frames,
// position 360 is frame 90: a looping request for 30 copies 10, wraps, copies 20 and stores 80.
std::size_t WavStream::ReadDecoded(std::size_t frames, bool loop, std::vector<std::int16_t>& out) {
    const auto channels = static_cast<std::size_t>(_layout.channels);
    const std::size_t total = _decoded.size() / channels;
    std::size_t done = 0;
    std::size_t at = _position / (2 * channels);
    while (done < frames) {
        if (at >= total) {
            if (!loop) {
                break;
            }
            at = 0;
        }
        const std::size_t take = std::min(frames - done, total - at);
        std::copy_n(_decoded.begin() + static_cast<std::ptrdiff_t>(at * channels), take * channels,
                    out.begin() + static_cast<std::ptrdiff_t>(done * channels));
        done += take;
        at += take;
    }
    _position = at * 2 * channels;
    out.resize(done * channels);
    return done;
}

}  // namespace engine::detail
