/*
 * Turns a baked navigation mesh into bytes and back, and decides whether one belongs to a given
 * scene. WriteNavMeshFile lays down magic, version, settings, source fingerprint, tile size and
 * tile, then a checksum; ReadNavMeshFile walks the same order and hands nothing over until its
 * checks have passed. Both share the constants and byte helpers, so a layout change must reach the
 * writer, the reader, HeaderSize and Version together. The checksum only shows that the bytes are
 * intact; CheckBakedSource compares the contents with the scene.
 */
#include "engine/nav/NavMeshFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/FileRead.h"
#include "engine/core/FileReplace.h"
#include "engine/nav/NavGeometry.h"

namespace engine {

namespace {
constexpr std::array<char, 8> Magic = {'K', 'N', 'A', 'V', 'M', 'E', 'S', 'H'};
constexpr std::uint32_t Version = 3;  // 3: the sources' fingerprint
constexpr std::size_t SettingsFloats = 6;
// 8 magic + 4 version + 24 settings + 8 fingerprint + 4 tile size = 48 bytes, so the smallest
// complete file has 56. The tile size must stay the last field: ResealNavMeshFile finds it at
// HeaderSize - 4.
constexpr std::size_t HeaderSize = Magic.size() + 4 + SettingsFloats * 4 + 8 + 4;
constexpr std::size_t ChecksumSize = 8;

// FNV-1a, 64 bits, over every byte before the checksum: a damaged tile whose header still reads
// is caught before Detour trusts it.
std::uint64_t Checksum(const char* bytes, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ull;
    }
    return hash;
}

// Low byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::vector<char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}
std::uint32_t GetU32(const char* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // Without the step through unsigned char, a byte of 0x80 or more could sign-extend and set
        // all the higher bits.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    return value;
}
void PutFloat(std::vector<char>& out, float value) {
    // Copies the bits rather than converting, so a setting reads back exactly; the baked settings
    // are later compared with ==.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}
float GetFloat(const char* in) {
    const std::uint32_t bits = GetU32(in);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}
// This order is the file format, shared by writer and reader. The pointers lead into `s`, which
// must outlive them.
std::array<float*, SettingsFloats> Fields(NavMeshBuildSettings& s) {
    return {&s.agentRadius, &s.agentHeight, &s.maxClimb, &s.maxSlope, &s.cellSize, &s.cellHeight};
}
}  // namespace

// Hashes the raw memory of vertices, indices and links in their given order, so the same triangles
// or links listed in another order give another fingerprint.
std::uint64_t NavSourceFingerprint(const NavGeometry& geometry, const std::vector<OffMeshLink>& links) {
    std::vector<char> bytes;
    const auto put = [&bytes](const void* data, std::size_t size) {
        const auto* p = static_cast<const char*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    put(geometry.Vertices().data(), geometry.Vertices().size() * sizeof(float));
    put(geometry.Indices().data(), geometry.Indices().size() * sizeof(int));
    for (const OffMeshLink& link : links) {
        const float values[] = {link.start.x, link.start.y, link.start.z, link.end.x,
                                link.end.y,   link.end.z,   link.radius};
        put(values, sizeof values);
        // Added as a byte of its own, so that flipping only the direction of a link changes the
        // fingerprint too.
        bytes.push_back(link.bidirectional ? 1 : 0);
    }
    return Checksum(bytes.data(), bytes.size());
}

std::string CheckBakedSource(const NavMeshFileContents& contents, const NavGeometry& geometry,
                             const std::vector<OffMeshLink>& links) {
    if (contents.source != NavSourceFingerprint(geometry, links)) {
        return "baked from another course";
    }
    if (geometry.Empty()) {
        return "the scene has no walkable geometry";
    }
    Vector3 low = geometry.BoundsMin();
    Vector3 high = geometry.BoundsMax();
    // Link end points may lie beyond the triangles, so the box grows to hold them.
    for (const OffMeshLink& link : links) {
        low = Vector3::Min(low, Vector3::Min(link.start, link.end));
        high = Vector3::Max(high, Vector3::Max(link.start, link.end));
    }
    // Recast pads the tile by a cell around and twice the agent's height above, and rounds to cells.
    const NavMeshBuildSettings& s = contents.settings;
    // With the default settings: 2 * 2.0 + 0.4 + 2 * 0.2 = 4.8 metres.
    const float margin = 2 * s.agentHeight + s.maxClimb + 2 * std::max(s.cellSize, s.cellHeight);
    return CheckNavTileBounds(contents.data, low, high, margin);
}

std::string BakedNavMeshPath(const std::string& scenePath) {
    static constexpr std::string_view SceneSuffix = ".scene.json";
    std::string base = scenePath;
    // A path without the suffix is kept whole: "a/b.json" becomes "a/b.json.navmesh.bin".
    if (base.size() >= SceneSuffix.size() && base.ends_with(SceneSuffix)) {
        base.resize(base.size() - SceneSuffix.size());
    }
    return base + ".navmesh.bin";
}

std::string WriteNavMeshFile(const std::string& path, const NavMeshFileContents& contents) {
    std::vector<char> bytes(Magic.begin(), Magic.end());
    PutU32(bytes, Version);
    // A copy, because Fields hands out mutable pointers and `contents` is const.
    NavMeshBuildSettings settings = contents.settings;
    for (float* field : Fields(settings)) {
        PutFloat(bytes, *field);
    }
    PutU32(bytes, static_cast<std::uint32_t>(contents.source));
    PutU32(bytes, static_cast<std::uint32_t>(contents.source >> 32));
    PutU32(bytes, static_cast<std::uint32_t>(contents.data.size()));
    bytes.insert(bytes.end(), contents.data.begin(), contents.data.end());
    const std::uint64_t checksum = Checksum(bytes.data(), bytes.size());
    PutU32(bytes, static_cast<std::uint32_t>(checksum));
    PutU32(bytes, static_cast<std::uint32_t>(checksum >> 32));
    return ReplaceFile(path, std::string_view(bytes.data(), bytes.size()));
}

void ResealNavMeshFile(std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < HeaderSize + ChecksumSize) {
        return;
    }
    const auto size = static_cast<std::uint32_t>(bytes.size() - HeaderSize - ChecksumSize);
    const auto put = [&bytes](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu);
        }
    };
    // The size goes in before the checksum is taken, since the checksum covers it.
    put(HeaderSize - 4, size);
    const std::size_t end = bytes.size() - ChecksumSize;
    const std::uint64_t checksum = Checksum(reinterpret_cast<const char*>(bytes.data()), end);
    put(end, static_cast<std::uint32_t>(checksum));
    put(end + 4, static_cast<std::uint32_t>(checksum >> 32));
}

std::string ReadNavMeshFile(const std::string& path, NavMeshFileContents& out) {
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(path, path, bytes, error)) {
        return error;
    }
    if (bytes.size() < HeaderSize || !std::equal(Magic.begin(), Magic.end(), bytes.begin())) {
        return path + ": not a baked navigation mesh";
    }
    const char* p = bytes.data() + Magic.size();
    if (const std::uint32_t version = GetU32(p); version != Version) {
        return path + ": baked with format version " + std::to_string(version) + ", expected " +
               std::to_string(Version);
    }
    p += 4;
    NavMeshFileContents contents;
    for (float* field : Fields(contents.settings)) {
        *field = GetFloat(p);
        p += 4;
    }
    contents.source = GetU32(p) | (std::uint64_t{GetU32(p + 4)} << 32);
    p += 8;
    const std::uint32_t size = GetU32(p);
    p += 4;
    const std::size_t body = bytes.size() - HeaderSize;
    // The first test keeps the subtraction from wrapping below zero. A 60-byte file leaves 12
    // bytes after the header, so its size field must say 4.
    if (body < ChecksumSize || body - ChecksumSize != size) {
        return path + ": truncated or damaged (" + std::to_string(body) +
               " bytes after the header, expected " + std::to_string(std::size_t{size} + ChecksumSize) + ")";
    }
    const char* stored = bytes.data() + bytes.size() - ChecksumSize;
    const std::uint64_t expected = GetU32(stored) | (std::uint64_t{GetU32(stored + 4)} << 32);
    if (Checksum(bytes.data(), bytes.size() - ChecksumSize) != expected) {
        return path + ": damaged (checksum mismatch)";
    }
    contents.data.assign(p, p + size);
    // `out` is written only here, so a failed read leaves the caller's contents as they were.
    out = std::move(contents);
    return {};
}

}  // namespace engine
