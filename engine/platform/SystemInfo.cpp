/*
 * The service settles the id once, in its constructor: a valid id in the data folder's file is
 * reused, and otherwise a fresh one is made and written there. A failed write costs only
 * persistence, since the id in memory stays in use. IsUuid guards what is read, and SystemInfo
 * forwards to the current engine's service.
 */
#include "engine/platform/SystemInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/FileReplace.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* DeviceIdFile = "device-id";

// Reads the first line only, which leaves out the newline written after the id. A file that cannot
// be opened gives "", which IsUuid rejects.
std::string ReadId(const fs::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

}  // namespace

DeviceIdService::DeviceIdService(Engine& engine) {
    const std::string& dataDir = engine.Config().dataDir;
    if (dataDir.empty()) {
        _id = NewUuid();
        return;
    }
    const fs::path path = fs::path(dataDir) / DeviceIdFile;
    std::error_code ec;
    // With an error code, a failed lookup counts as no file instead of throwing, so a new id is
    // made.
    if (fs::exists(path, ec)) {
        _id = ReadId(path);
        if (IsUuid(_id)) {
            // Hex digits compare case-insensitively; the id is used in its lower-case form.
            std::transform(_id.begin(), _id.end(), _id.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return;
        }
        Log::Warning("device id file " + path.string() + " is not valid; a new id replaces it");
    }
    _id = NewUuid();
    // Permissions 0600: the id is the player's own.
    if (!ReplaceFile(path.string(), _id + "\n", 0600).empty()) {
        Log::Warning("cannot write the device id to " + path.string() + "; it lasts for this run only");
    }
}

std::string DeviceIdService::NewUuid() {
    std::random_device device;
    std::uniform_int_distribution<int> nibble(0, 15);
    static constexpr char Hex[] = "0123456789abcdef";
    // Starts as 36 dashes; the loop skips four positions, which leaves the 8-4-4-4-12 grouping in
    // place.
    std::string id(36, '-');
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            continue;
        }
        int value = nibble(device);
        if (i == 14) {
            value = 4;  // version 4: random
        } else if (i == 19) {
            // Keeps the two low random bits under a fixed 10: 13 (1101) becomes 8 | 1 = 9, so this
            // digit is 8, 9, a or b.
            value = 8 | (value & 3);  // variant 10xx
        }
        id[i] = Hex[value];
    }
    return id;
}

bool DeviceIdService::IsUuid(const std::string& text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        // Dashes must stand at exactly the four positions and hex digits of either case elsewhere.
        // The version and variant digits are not checked.
        if (dash != (c == '-') || (!dash && std::isxdigit(static_cast<unsigned char>(c)) == 0)) {
            return false;
        }
    }
    return true;
}

const std::string& SystemInfo::DeviceUniqueIdentifier() {
    return Engine::Current().GetService<DeviceIdService>().DeviceId();
}

}  // namespace engine
