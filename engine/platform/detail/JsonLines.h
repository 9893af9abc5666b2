#pragma once

#include <string>

namespace engine::detail {

/// Appends lines to "analytics/<name>" in a data folder, one write per line, flushed; with no data
/// folder it writes nothing. A file that cannot be written is reported once, as a warning.
class JsonLines {
public:
    JsonLines(const std::string& dataDir, const std::string& name);
    void Append(const std::string& line);
    /// Empty without a data folder.
    const std::string& Path() const { return _path; }

private:
    std::string _path;
    bool _warned = false;
};

}  // namespace engine::detail
