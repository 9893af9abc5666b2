/*
 * Keeps the device id as one line of a file in the data folder. Save ends the id with a newline
 * and Load reads up to it, so the text comes back unchanged.
 */
#include <filesystem>
#include <fstream>

#include "engine/core/FileReplace.h"
#include "engine/platform/detail/DeviceIdStore.h"

namespace engine::detail {

namespace fs = std::filesystem;

namespace {
fs::path FileIn(const std::string& dataDir) {
    return fs::path(dataDir) / "device-id";
}
}  // namespace

std::optional<std::string> DeviceIdStore::Load(const std::string& dataDir) {
    std::error_code ec;
    if (!fs::exists(FileIn(dataDir), ec)) {
        return std::nullopt;
    }
    // A file that exists but cannot be read gives an empty string, not nullopt.
    std::ifstream in(FileIn(dataDir));
    std::string text;
    std::getline(in, text);
    return text;
}

bool DeviceIdStore::Save(const std::string& dataDir, const std::string& id) {
    // Permissions 0600: the id is the player's own.
    return ReplaceFile(FileIn(dataDir).string(), id + "\n", 0600).empty();
}

std::string DeviceIdStore::Describe(const std::string& dataDir) {
    return "file " + FileIn(dataDir).string();
}

}  // namespace engine::detail
