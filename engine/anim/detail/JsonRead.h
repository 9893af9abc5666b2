#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/assets/JsonValue.h"

namespace engine::detail {

/// Reading helpers for the animation file formats: every failure throws a ContentError that names
/// the file and the place in it ("anim/run.clip.json: tracks[2].keys[0]: expected a number").
class AnimJsonReader {
public:
    explicit AnimJsonReader(std::string file) : _file(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& where, const std::string& message) const;
    /// Fails on members outside `allowed`.
    void CheckKeys(const JsonValue& object, std::initializer_list<std::string_view> allowed,
                   const std::string& where) const;
    void ExpectObject(const JsonValue& value, const std::string& where) const;
    void ExpectArray(const JsonValue& value, const std::string& where) const;
    float Number(const JsonValue& value, const std::string& where) const;
    /// A member that may be absent (then `fallback`).
    float Number(const JsonValue& object, std::string_view key, float fallback,
                 const std::string& where) const;
    bool Bool(const JsonValue& object, std::string_view key, bool fallback, const std::string& where) const;
    std::string String(const JsonValue& value, const std::string& where) const;
    std::string String(const JsonValue& object, std::string_view key, const std::string& fallback,
                       const std::string& where) const;
    const std::string& File() const { return _file; }

private:
    std::string _file;
};

/// "where.key" or "key" when `where` is empty.
std::string Member(const std::string& where, std::string_view key);
/// "where[index]".
std::string Element(const std::string& where, std::size_t index);

}  // namespace engine::detail
