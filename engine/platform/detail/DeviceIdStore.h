#pragma once

#include <optional>
#include <string>

namespace engine::detail {

/// Where the device id is kept between runs for a data folder: a file in it on the desktop, the
/// browser's storage on the web.
struct DeviceIdStore {
    /// The stored text, or nothing stored.
    static std::optional<std::string> Load(const std::string& dataDir);
    /// False when it cannot be kept.
    static bool Save(const std::string& dataDir, const std::string& id);
    /// Where it is kept, for log lines.
    static std::string Describe(const std::string& dataDir);
};

}  // namespace engine::detail
