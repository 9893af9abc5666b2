#include "engine/assets/JsonDocument.h"

#include <nlohmann/json.hpp>

namespace engine {

struct JsonDocument::Impl {
    nlohmann::ordered_json root;
};

JsonDocument::JsonDocument() : _impl(std::make_unique<Impl>()) {}
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

namespace {
// The library reports a byte offset; players and designers read lines and columns.
std::string Position(std::string_view text, std::size_t byte) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// Offset of the bracket that opens level MaxDepth + 1, or npos. A linear scan, so it runs before
// anything recursive sees the document.
std::size_t FindTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (ch == '\\') {
                escaped = true;
            } else if (ch == '"') {
                inString = false;
            }
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > JsonDocument::MaxDepth) {
                return i;
            }
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

std::string StripLibraryPrefix(std::string message) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." -> "syntax error
    // ..."
    const auto colon = message.find(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
}
}  // namespace

bool JsonDocument::Parse(std::string_view text, const std::string& sourceName, std::string& error) {
    if (const std::size_t deep = FindTooDeep(text); deep != std::string_view::npos) {
        error = sourceName + ":" + Position(text, deep + 1) + ": invalid JSON: nested deeper than " +
                std::to_string(MaxDepth) + " levels";
        return false;
    }
    try {
        _impl->root = nlohmann::ordered_json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        error = sourceName + ":" + Position(text, e.byte) + ": invalid JSON: " + StripLibraryPrefix(e.what());
    } catch (const std::exception& e) {
        error = sourceName + ": invalid JSON: " + e.what();
    }
    return false;
}

JsonValue JsonDocument::Root() const {
    return JsonValue::FromNode(&_impl->root);
}

}  // namespace engine
