#include "engine/nav/NavMeshFile.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "engine/core/FileReplace.h"

namespace engine {

namespace {
constexpr std::array<char, 8> Magic = {'K', 'N', 'A', 'V', 'M', 'E', 'S', 'H'};
constexpr std::uint32_t Version = 1;
constexpr std::size_t SettingsFloats = 6;
constexpr std::size_t HeaderSize = Magic.size() + 4 + SettingsFloats * 4 + 4;

void PutU32(std::vector<char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}
std::uint32_t GetU32(const char* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    return value;
}
void PutFloat(std::vector<char>& out, float value) {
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
std::array<float*, SettingsFloats> Fields(NavMeshBuildSettings& s) {
    return {&s.agentRadius, &s.agentHeight, &s.maxClimb, &s.maxSlope, &s.cellSize, &s.cellHeight};
}
}  // namespace

std::string BakedNavMeshPath(const std::string& scenePath) {
    static constexpr std::string_view SceneSuffix = ".scene.json";
    std::string base = scenePath;
    if (base.size() >= SceneSuffix.size() && base.ends_with(SceneSuffix)) {
        base.resize(base.size() - SceneSuffix.size());
    }
    return base + ".navmesh.bin";
}

std::string WriteNavMeshFile(const std::string& path, const NavMeshFileContents& contents) {
    std::vector<char> bytes(Magic.begin(), Magic.end());
    PutU32(bytes, Version);
    NavMeshBuildSettings settings = contents.settings;
    for (float* field : Fields(settings)) {
        PutFloat(bytes, *field);
    }
    PutU32(bytes, static_cast<std::uint32_t>(contents.data.size()));
    bytes.insert(bytes.end(), contents.data.begin(), contents.data.end());
    return ReplaceFile(path, std::string_view(bytes.data(), bytes.size()));
}

std::string ReadNavMeshFile(const std::string& path, NavMeshFileContents& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return path + ": cannot open";
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    const std::uint32_t size = GetU32(p);
    p += 4;
    if (bytes.size() - HeaderSize != size) {
        return path + ": truncated or damaged (" + std::to_string(bytes.size() - HeaderSize) + " of " +
               std::to_string(size) + " data bytes)";
    }
    contents.data.assign(p, p + size);
    out = std::move(contents);
    return {};
}

}  // namespace engine
