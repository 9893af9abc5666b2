#include "engine/assets/JsonValue.h"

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
    const double d = j.get<double>();
    return d == static_cast<double>(static_cast<std::int64_t>(d));
}

bool JsonValue::AsBool() const {
    return J(_node).get<bool>();
}
double JsonValue::AsNumber() const {
    return J(_node).get<double>();
}
std::int64_t JsonValue::AsInteger() const {
    const auto& j = J(_node);
    return j.is_number_integer() ? j.get<std::int64_t>() : static_cast<std::int64_t>(j.get<double>());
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
