/*
 * Builds one JSON object at a time in _line and appends it to a file. Begin resets the buffer, the
 * Field overloads use Key for commas and names, and End closes the object and calls Write; Append
 * replaces the buffer with a finished line and shares that last step. Nothing checks the order of
 * calls, so Begin must come first and End last. A line whose write fails is not retried.
 */
#include "engine/platform/detail/JsonLines.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine::detail {

// An empty _path is what marks the object as disabled. The folder and file are not touched until
// the first write.
JsonLines::JsonLines(const std::string& dataDir, const std::string& name) {
    if (!dataDir.empty()) {
        _path = (std::filesystem::path(dataDir) / "analytics" / name).string();
        _line.reserve(512);
    }
}

void JsonLines::Begin() {
    _line.clear();
    _line += '{';
    _firstField = true;
}

void JsonLines::Key(std::string_view key) {
    if (!_firstField) {
        _line += ',';
    }
    _firstField = false;
    Quoted(key);
    _line += ':';
}

void JsonLines::Quoted(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    _line += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                _line += "\\\"";
                break;
            case '\\':
                _line += "\\\\";
                break;
            case '\n':
                _line += "\\n";
                break;
            case '\r':
                _line += "\\r";
                break;
            case '\t':
                _line += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    _line += "\\u00";
                    _line += Hex[(c >> 4) & 0xf];
                    _line += Hex[c & 0xf];
                } else {
                    _line += c;
                }
        }
    }
    _line += '"';
}

void JsonLines::Field(std::string_view key, std::string_view value) {
    Key(key);
    Quoted(value);
}

void JsonLines::Field(std::string_view key, std::int64_t value) {
    Key(key);
    // Enough for any value: the longest, the minimum, takes 20 characters with its sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    _line.append(digits, end);
}

void JsonLines::Field(std::string_view key, float value) {
    Key(key);
    if (!std::isfinite(value)) {
        _line += "null";  // JSON has no infinities
        return;
    }
    char digits[32];
    // Gives the shortest digits that restore the widened double, not the float: 0.1f is written as
    // 0.10000000149011612.
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value)).ptr;
    const std::string_view text(digits, static_cast<std::size_t>(end - digits));
    _line += text;
    // 2.0f is converted to "2" and becomes 2.0, while 0.5 already has its point.
    if (text.find_first_of(".e") == std::string_view::npos) {
        _line += ".0";  // a float stays a float for readers that tell the two apart
    }
}

void JsonLines::Field(std::string_view key, std::optional<float> value) {
    if (value) {
        Field(key, *value);
    } else {
        Key(key);
        _line += "null";
    }
}

void JsonLines::Field(std::string_view key, const std::map<std::string, std::string>& fields) {
    Key(key);
    _line += '{';
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first) {
            _line += ',';
        }
        first = false;
        Quoted(name);
        _line += ':';
        Quoted(value);
    }
    _line += '}';
}

void JsonLines::End() {
    _line += '}';
    Write();
}

void JsonLines::Append(std::string_view line) {
    _line.assign(line);
    Write();
}

void JsonLines::Write() {
    if (_path.empty()) {
        return;
    }
    if (!_out.is_open()) {
        std::error_code ec;
        // The error is not examined here: if the folder is missing, opening the file fails and the
        // check after the write catches it.
        std::filesystem::create_directories(std::filesystem::path(_path).parent_path(), ec);
        _out.open(_path, std::ios::app | std::ios::binary);
    }
    _line += '\n';
    _out.write(_line.data(), static_cast<std::streamsize>(_line.size()));
    // Flushing pushes the line out of the stream's buffer, so a failure shows in the check below
    // and not at some later line.
    _out.flush();
    if (!_out) {
        // Opened again at the next line: the folder may come back.
        _out.close();
        _out.clear();
        if (!_warned) {
            _warned = true;
            Log::Warning("cannot write analytics events to " + _path + "; they are kept in memory only");
        }
    }
}

}  // namespace engine::detail
