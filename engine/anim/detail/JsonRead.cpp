/*
 * Turns JSON values into floats, bools and strings, and throws a ContentError at the first value
 * of the wrong kind. The checks end in Fail, which does not return, so code after a check can rely
 * on the kind. The keyed Number and String overloads look up a member and hand it to their
 * single-value overload, with the place name extended by Member.
 */
#include "engine/anim/detail/JsonRead.h"

#include <cmath>

#include "engine/assets/Reflection.h"

namespace engine::detail {

void AnimJsonReader::Fail(const std::string& where, const std::string& message) const {
    // An empty `where` drops the middle part, giving "file: message".
    throw ContentError(_file + (where.empty() ? "" : ": " + where) + ": " + message);
}

void AnimJsonReader::CheckKeys(const JsonValue& object, std::initializer_list<std::string_view> allowed,
                               const std::string& where) const {
    // Looks for extra keys only; an allowed key that is absent passes.
    for (const std::string& key : object.Keys()) {
        bool known = false;
        for (std::string_view name : allowed) {
            known = known || key == name;
        }
        if (!known) {
            Fail(where, "unknown key '" + key + "'");
        }
    }
}

void AnimJsonReader::ExpectObject(const JsonValue& value, const std::string& where) const {
    if (!value.IsObject()) {
        Fail(where, "expected an object, got " + value.KindName());
    }
}

void AnimJsonReader::ExpectArray(const JsonValue& value, const std::string& where) const {
    if (!value.IsArray()) {
        Fail(where, "expected an array, got " + value.KindName());
    }
}

float AnimJsonReader::Number(const JsonValue& value, const std::string& where) const {
    if (!value.IsNumber()) {
        Fail(where, "expected a number, got " + value.KindName());
    }
    const double number = value.AsNumber();
    // NaN compares false with 1e30, so it needs the isfinite test. The bound lies below the
    // largest float, about 3.4e38, so the cast cannot overflow.
    if (!std::isfinite(number) || std::fabs(number) > 1e30) {
        Fail(where, "number out of range");
    }
    return static_cast<float>(number);
}

float AnimJsonReader::Number(const JsonValue& object, std::string_view key, float fallback,
                             const std::string& where) const {
    const JsonValue value = object.Get(key);
    // The fallback covers a missing member only; a string here still throws.
    return value.IsMissing() ? fallback : Number(value, Member(where, key));
}

bool AnimJsonReader::Bool(const JsonValue& object, std::string_view key, bool fallback,
                          const std::string& where) const {
    const JsonValue value = object.Get(key);
    if (value.IsMissing()) {
        return fallback;
    }
    if (!value.IsBool()) {
        Fail(Member(where, key), "expected true or false, got " + value.KindName());
    }
    return value.AsBool();
}

std::string AnimJsonReader::String(const JsonValue& value, const std::string& where) const {
    if (!value.IsString()) {
        Fail(where, "expected a string, got " + value.KindName());
    }
    return value.AsString();
}

std::string AnimJsonReader::String(const JsonValue& object, std::string_view key, const std::string& fallback,
                                   const std::string& where) const {
    const JsonValue value = object.Get(key);
    return value.IsMissing() ? fallback : String(value, Member(where, key));
}

std::string Member(const std::string& where, std::string_view key) {
    // "tracks[2]" with "keys" gives "tracks[2].keys", to which Element can add "[0]".
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}

std::string Element(const std::string& where, std::size_t index) {
    return where + "[" + std::to_string(index) + "]";
}

}  // namespace engine::detail
