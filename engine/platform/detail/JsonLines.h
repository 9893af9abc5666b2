#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine::detail {

/// Appends lines to "analytics/<name>" in a data folder, one write per line, flushed; with no data
/// folder it writes nothing. A file that cannot be written is reported once, as a warning.
///
/// A line is built in storage the object keeps, with the file kept open: once the first lines
/// are written, writing one allocates nothing.
///
///     if (file.Enabled()) { file.Begin(); file.Field("kind", "x"); file.Field("n", 1); file.End(); }
class JsonLines {
public:
    JsonLines(const std::string& dataDir, const std::string& name);

    /// Whether lines go anywhere (a data folder was given).
    bool Enabled() const { return !_path.empty(); }
    /// Starts a line: a JSON object whose fields follow, compact, in the order given.
    void Begin();
    void Field(std::string_view key, std::string_view value);
    void Field(std::string_view key, const char* value) { Field(key, std::string_view(value)); }
    void Field(std::string_view key, std::int64_t value);
    void Field(std::string_view key, float value);
    /// A float, or null when empty.
    void Field(std::string_view key, std::optional<float> value);
    /// An object of string fields.
    void Field(std::string_view key, const std::map<std::string, std::string>& fields);
    /// Ends the line and writes it.
    void End();
    /// Writes `line` as it stands.
    void Append(std::string_view line);
    /// Empty without a data folder.
    const std::string& Path() const { return _path; }

private:
    void Key(std::string_view key);
    void Quoted(std::string_view text);
    void Write();

    std::string _path;
    std::string _line;
    std::ofstream _out;
    bool _firstField = true;
    bool _warned = false;
};

}  // namespace engine::detail
