#include "engine/assets/JsonValue.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace engine {

namespace {
const nlohmann::ordered_json& J(const void* node) {
    return *static_cast<const nlohmann::ordered_json*>(node);
}
}  // namespace

JsonValue::Kind JsonValue::GetKind() const {
    if (_node == nullptr) {
        return Kind::Missing;
    }
    const auto& j = J(_node);
    if (j.is_null())
        return Kind::Null;
    if (j.is_boolean())
        return Kind::Bool;
    if (j.is_number())
        return Kind::Number;
    if (j.is_string())
        return Kind::String;
    if (j.is_array())
        return Kind::Array;
    return Kind::Object;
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
    return "?";
}

bool JsonValue::IsInteger() const {
    if (!IsNumber()) {
        return false;
    }
    const auto& j = J(_node);
    if (j.is_number_integer()) {
        return true;
    }
    // Whole numbers written with a fraction or exponent ("2.0", "1e3") count; the range is the
    // reader's to check, so no cast that could overflow here.
    const double d = j.get<double>();
    return std::isfinite(d) && d == std::trunc(d);
}

bool JsonValue::AsBool() const {
    return J(_node).get<bool>();
}
double JsonValue::AsNumber() const {
    return J(_node).get<double>();
}
std::int64_t JsonValue::AsInteger() const {
    constexpr double Limit = 9223372036854775807.0;  // 2^63
    const auto& j = J(_node);
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
    }
    if (j.is_number_integer()) {
        return j.get<std::int64_t>();
    }
    const double d = j.get<double>();
    return d >= Limit ? INT64_MAX : d < -Limit ? INT64_MIN : static_cast<std::int64_t>(d);
}
std::string JsonValue::AsString() const {
    return J(_node).get<std::string>();
}

std::size_t JsonValue::Size() const {
    if (_node == nullptr) {
        return 0;
    }
    const auto& j = J(_node);
    return j.is_array() || j.is_object() ? j.size() : 0;
}

JsonValue JsonValue::At(std::size_t index) const {
    if (!IsArray() || index >= J(_node).size()) {
        return {};
    }
    return JsonValue(&J(_node)[index]);
}

JsonValue JsonValue::Get(std::string_view key) const {
    if (!IsObject()) {
        return {};
    }
    const auto& j = J(_node);
    const auto it = j.find(key);
    return it == j.end() ? JsonValue() : JsonValue(&*it);
}

void JsonValue::ForEachMember(const std::function<void(const std::string&, JsonValue)>& visit) const {
    if (!IsObject()) {
        return;
    }
    for (const auto& [key, value] : J(_node).items()) {
        visit(key, JsonValue(&value));
    }
}

std::vector<std::string> JsonValue::Keys() const {
    std::vector<std::string> keys;
    ForEachMember([&](const std::string& key, JsonValue) { keys.push_back(key); });
    return keys;
}

std::string JsonValue::Dump() const {
    return _node == nullptr ? std::string() : J(_node).dump();
}

}  // namespace engine
