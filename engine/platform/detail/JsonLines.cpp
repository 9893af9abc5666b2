#include "engine/platform/detail/JsonLines.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"

namespace engine::detail {

JsonLines::JsonLines(const std::string& dataDir, const std::string& name) {
    if (!dataDir.empty()) {
        _path = (std::filesystem::path(dataDir) / "analytics" / name).string();
    }
}

void JsonLines::Append(const std::string& line) {
    if (_path.empty()) {
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(_path).parent_path(), ec);
    std::ofstream out(_path, std::ios::app | std::ios::binary);
    out << line << '\n';
    out.flush();
    if (!out && !_warned) {
        _warned = true;
        Log::Warning("cannot write analytics events to " + _path + "; they are kept in memory only");
    }
}

}  // namespace engine::detail
