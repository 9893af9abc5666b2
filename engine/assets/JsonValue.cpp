/*
 * Answers kind, value and child queries on parsed JSON nodes, and turns nodes back into text. A
 * view holds just an untyped pointer, and a null one stands for a missing value, so lookups can be
 * chained without checks; the kind test at the start of a query keeps the null pointer from being
 * read. The As readers throw on the wrong kind, while Size, At, Get and ForEachMember treat it as
 * empty. No node is owned or changed here, so the document must outlive its views.
 */
#include "engine/assets/JsonValue.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/assets/detail/JsonNode.h"
#include "engine/core/Errors.h"

namespace engine {

using detail::JsonNode;

namespace {
// Undoes the type erasure of the header's void pointer. There is no null check, so callers
// establish the kind, or test the pointer, first.
const JsonNode& N(const void* node) {
    return *static_cast<const JsonNode*>(node);
}

[[noreturn]] void WrongKind(const JsonValue& value, const char* wanted) {
    throw InvalidOperationError("a JSON value is " + value.KindName() + ", not " + wanted);
}

void DumpString(std::string_view text, std::string& out) {
    out += '"';
    for (const char ch : text) {
        // Plain char may be signed; a byte of 0x80 or more would then be negative and pass for a
        // control character below. As unsigned, UTF-8 bytes are copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    out += '"';
}

// The fewest significant digits that read back as `value` (the browser build's library has no
// floating-point to_chars). Only error messages show these.
std::size_t ShortestDouble(double value, char* buffer, std::size_t size) {
    int length = 0;
    // 0.1 stops at one digit. 17 digits are enough for a finite double to read back equal, so the
    // loop need not go further.
    for (int digits = 1; digits <= 17; ++digits) {
        length = std::snprintf(buffer, size, "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value) {
            break;
        }
    }
    return static_cast<std::size_t>(length);
}

void DumpNumber(const JsonNode& node, std::string& out) {
    // A 64-bit integer takes at most 20 characters, and a double at 17 digits at most 24 plus the
    // terminating zero.
    char buffer[32];
    std::to_chars_result written{};
    if (node.number == JsonNode::Number::Signed) {
        written = std::to_chars(buffer, buffer + sizeof buffer, node.integer);
    } else if (node.number == JsonNode::Number::Unsigned) {
        written = std::to_chars(buffer, buffer + sizeof buffer, node.natural);
    } else {
        written.ptr = buffer + ShortestDouble(node.real, buffer, sizeof buffer);
    }
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    out += text;
    // A number written with a fraction reads back as one.
    if (node.number == JsonNode::Number::Float && text.find_first_of(".e") == std::string_view::npos) {
        // 2.0 prints as "2" and gains the suffix here, while 10.0 prints as "1e+01" and is left
        // alone.
        out += ".0";
    }
}

// Writes compact text without spaces, depth first. Each nesting level is one more call, so the
// depth of the tree sets the stack use.
void Dump(const JsonNode& node, std::string& out) {
    switch (node.kind) {
        case JsonValue::Kind::Missing:
        case JsonValue::Kind::Null:
            out += "null";
            return;
        case JsonValue::Kind::Bool:
            out += node.boolean ? "true" : "false";
            return;
        case JsonValue::Kind::Number:
            DumpNumber(node, out);
            return;
        case JsonValue::Kind::String:
            DumpString(node.Text(), out);
            return;
        case JsonValue::Kind::Array:
        case JsonValue::Kind::Object:
            break;
    }
    const bool object = node.kind == JsonValue::Kind::Object;
    out += object ? '{' : '[';
    for (std::uint32_t i = 0; i < node.size; ++i) {
        out += i == 0 ? "" : ",";
        if (object) {
            // A member node carries its own key, so objects and arrays share this loop.
            DumpString(node.children[i].Key(), out);
            out += ':';
        }
        Dump(node.children[i], out);
    }
    out += object ? '}' : ']';
}
}  // namespace

JsonValue::Kind JsonValue::GetKind() const {
    return _node == nullptr ? Kind::Missing : N(_node).kind;
}

std::string JsonValue::KindName() const {
    switch (GetKind()) {
        case Kind::Missing:
            return "nothing";
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "a boolean";
        case Kind::Number:
            return "a number";
        case Kind::String:
            return "a string";
        case Kind::Array:
            return "an array";
        case Kind::Object:
            return "an object";
    }
    // Reached only if the kind holds a value outside the enumeration.
    return "?";
}

bool JsonValue::IsInteger() const {
    if (!IsNumber()) {
        return false;
    }
    const JsonNode& node = N(_node);
    if (node.number != JsonNode::Number::Float) {
        return true;
    }
    // Whole numbers written with a fraction or exponent ("2.0", "1e3") count; the range is the
    // reader's to check, so no cast that could overflow here.
    return std::isfinite(node.real) && node.real == std::trunc(node.real);
}

bool JsonValue::AsBool() const {
    if (!IsBool()) {
        WrongKind(*this, "a boolean");
    }
    return N(_node).boolean;
}

double JsonValue::AsNumber() const {
    if (!IsNumber()) {
        WrongKind(*this, "a number");
    }
    const JsonNode& node = N(_node);
    switch (node.number) {
        case JsonNode::Number::Signed:
            return static_cast<double>(node.integer);
        case JsonNode::Number::Unsigned:
            return static_cast<double>(node.natural);
        case JsonNode::Number::Float:
            break;
    }
    return node.real;
}

std::int64_t JsonValue::AsInteger() const {
    // This literal has no exact double and rounds up to 2^63, so the >= test below also catches
    // 2^63 itself, which an int64 cannot hold.
    constexpr double Limit = 9223372036854775807.0;  // 2^63
    if (!IsNumber()) {
        WrongKind(*this, "a number");
    }
    const JsonNode& node = N(_node);
    if (node.number == JsonNode::Number::Unsigned) {
        return node.natural > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX
                                                                    : static_cast<std::int64_t>(node.natural);
    }
    if (node.number == JsonNode::Number::Signed) {
        return node.integer;
    }
    const double d = node.real;
    // Clamping comes before the cast because converting an out-of-range double is undefined. The
    // cast drops the fraction: 2.7 gives 2, -2.7 gives -2, and 1e19 gives INT64_MAX.
    return d >= Limit ? INT64_MAX : d < -Limit ? INT64_MIN : static_cast<std::int64_t>(d);
}

bool JsonValue::FitsInt64() const {
    constexpr double Limit = 9223372036854775808.0;  // 2^63
    if (!IsInteger()) {
        return false;
    }
    const JsonNode& node = N(_node);
    switch (node.number) {
        case JsonNode::Number::Signed:
            return true;
        case JsonNode::Number::Unsigned:
            return node.natural <= static_cast<std::uint64_t>(INT64_MAX);
        case JsonNode::Number::Float:
            break;
    }
    // The bounds differ because -2^63 is a valid int64 but 2^63 is one too many. IsInteger has
    // already turned away fractions and infinities.
    return node.real >= -Limit && node.real < Limit;
}

std::string JsonValue::AsString() const {
    if (!IsString()) {
        WrongKind(*this, "a string");
    }
    // A copy, so the text stays valid after the document is gone.
    return std::string(N(_node).Text());
}

std::size_t JsonValue::Size() const {
    return IsArray() || IsObject() ? N(_node).size : 0;
}

JsonValue JsonValue::At(std::size_t index) const {
    // An object has a size but no positions here, so it gives Missing, as does an index at or past
    // the end.
    if (!IsArray() || index >= N(_node).size) {
        return {};
    }
    return JsonValue(&N(_node).children[index]);
}

JsonValue JsonValue::Get(std::string_view key) const {
    if (!IsObject()) {
        return {};
    }
    const JsonNode& node = N(_node);
    // A linear scan that stops at the first match, so a lookup in a large object costs up to its
    // number of members.
    for (std::uint32_t i = 0; i < node.size; ++i) {
        if (node.children[i].Key() == key) {
            return JsonValue(&node.children[i]);
        }
    }
    return {};
}

void JsonValue::ForEachMember(const std::function<void(const std::string&, JsonValue)>& visit) const {
    if (!IsObject()) {
        return;
    }
    const JsonNode& node = N(_node);
    // One string is reused for all visits; a visitor that wants to keep the key must copy it, as
    // Keys does.
    std::string key;
    for (std::uint32_t i = 0; i < node.size; ++i) {
        key.assign(node.children[i].Key());
        visit(key, JsonValue(&node.children[i]));
    }
}

std::vector<std::string> JsonValue::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(Size());
    ForEachMember([&](const std::string& key, JsonValue) { keys.push_back(key); });
    return keys;
}

std::string JsonValue::Dump() const {
    std::string out;
    if (_node != nullptr) {
        // The qualifier is needed because plain Dump would name this member, which hides the free
        // function. A Missing view gives an empty string, unlike a JSON null, which gives "null".
        engine::Dump(N(_node), out);
    }
    return out;
}

}  // namespace engine
