#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/JsonValue.h"

namespace engine {

/// A parsed JSON file. `Parse` never throws: a syntax error yields an error text with line and
/// column ("name:3:14: invalid JSON: ...").
class JsonDocument {
public:
    /// Arrays and objects nest at most this deep; readers of the tree recurse, content never needs
    /// more, and a hostile file must not exhaust the stack.
    static constexpr int MaxDepth = 256;

    JsonDocument();
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;

    /// Parses `text`; on failure returns false and sets `error` (prefixed with `sourceName`).
    bool Parse(std::string_view text, const std::string& sourceName, std::string& error);
    JsonValue Root() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
