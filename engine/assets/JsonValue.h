#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A read-only view of one node of a parsed JSON document, valid while the document lives. Keeps
/// the JSON library out of the headers that components include for their reflection.
class JsonValue {
public:
    enum class Kind { Missing, Null, Bool, Number, String, Array, Object };

    JsonValue() = default;
    /// Wraps a node of the JSON library's document type (internal use).
    static JsonValue FromNode(const void* node) { return JsonValue(node); }

    Kind GetKind() const;
    /// "a number", "a string", ... for error messages.
    std::string KindName() const;
    bool IsMissing() const { return _node == nullptr; }
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool IsBool() const { return GetKind() == Kind::Bool; }
    bool IsNumber() const { return GetKind() == Kind::Number; }
    /// A number without a fraction (3, 3.0, 1e300), whatever its size.
    bool IsInteger() const;
    bool IsString() const { return GetKind() == Kind::String; }
    bool IsArray() const { return GetKind() == Kind::Array; }
    bool IsObject() const { return GetKind() == Kind::Object; }

    bool AsBool() const;
    double AsNumber() const;
    /// Saturates at the int64 limits; FitsInt64 tells a saturated value from an exact one.
    std::int64_t AsInteger() const;
    /// A whole number that AsInteger returns exactly (within the signed 64-bit range).
    bool FitsInt64() const;
    std::string AsString() const;

    /// Elements of an array or members of an object; 0 otherwise.
    std::size_t Size() const;
    /// Element `index` of an array (Missing when out of range).
    JsonValue At(std::size_t index) const;
    /// Member `key` of an object (Missing when absent or not an object).
    JsonValue Get(std::string_view key) const;
    bool Has(std::string_view key) const { return !Get(key).IsMissing(); }
    /// Members of an object in document order.
    void ForEachMember(const std::function<void(const std::string& key, JsonValue value)>& visit) const;
    std::vector<std::string> Keys() const;
    std::string Dump() const;

    const void* Node() const { return _node; }

private:
    explicit JsonValue(const void* node) : _node(node) {}
    const void* _node = nullptr;
};

}  // namespace engine
