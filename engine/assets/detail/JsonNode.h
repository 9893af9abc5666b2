#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/JsonValue.h"

namespace engine::detail {

/// One value of a parsed JSON document. The elements of an array or the members of an object lie
/// side by side; a member carries its key. Keys and strings point into the document's own buffer.
struct JsonNode {
    /// How a number was written: with a fraction or exponent (or too large for 64 bits), or as a
    /// whole number that fits a signed or an unsigned 64-bit integer.
    enum class Number : std::uint8_t { Float, Signed, Unsigned };

    JsonValue::Kind kind = JsonValue::Kind::Null;
    Number number = Number::Float;
    std::uint32_t keySize = 0;
    std::uint32_t size = 0;  ///< a string's bytes, an array's elements or an object's members
    const char* key = nullptr;
    union {
        bool boolean;
        double real;
        std::int64_t integer;
        std::uint64_t natural;
        const char* text;
        const JsonNode* children;
        std::size_t first;  ///< while parsing: index of the first child in the document's nodes
    };

    JsonNode() : real(0) {}
    std::string_view Key() const { return {key, keySize}; }
    std::string_view Text() const { return {text, size}; }
};

}  // namespace engine::detail
