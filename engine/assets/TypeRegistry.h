#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/Reflection.h"

namespace engine {

/// The types content files may name: components, data assets and enums, under their qualified
/// names ("engine.Rigidbody", "Rework.JoystickMover", "LevelsContainer"). Filled at start-up, read
/// by loaders on any thread afterwards.
class TypeRegistry {
public:
    TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    /// Registers T under `name` (again for the same type is a no-op; another type under a taken
    /// name is an error). T's `Reflect`, if any, declares its fields and methods.
    template <class T>
    const TypeInfo& Register(const std::string& name);

    /// Registers enum E, read from files by value name or by number.
    template <class E>
    void RegisterEnum(const std::string& name, std::initializer_list<std::pair<const char*, E>> values);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T>
    const TypeInfo* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    const EnumInfo* FindEnum(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;

    /// Creates a registered component; null for an unknown or non-component name.
    std::unique_ptr<Component> CreateComponent(const TypeInfo& type) const;
    /// Calls the method registered under `method` on `target`'s dynamic type. An int argument
    /// serves a float parameter, a missing one gives the default. False if the type has no such
    /// method or the argument does not fit it (text for a number, a fraction for an int).
    bool InvokeMethod(Component& target, std::string_view method, const MethodArgument& argument = {}) const;

private:
    const TypeInfo& Add(std::unique_ptr<TypeInfo> info);

    std::vector<std::unique_ptr<TypeInfo>> _types;
    std::unordered_map<std::string, const TypeInfo*> _byName;
    std::unordered_map<std::type_index, const TypeInfo*> _byType;
    std::unordered_map<std::type_index, EnumInfo> _enums;
};

template <class T>
const TypeInfo& TypeRegistry::Register(const std::string& name) {
    if (const TypeInfo* existing = Find(name)) {
        if (existing->type != std::type_index(typeid(T))) {
            throw InvalidOperationError("type name '" + name + "' is already registered for another type");
        }
        return *existing;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = typeid(T);
    if constexpr (std::is_base_of_v<Component, T>) {
        info->kind = TypeInfo::Kind::Component;
        info->createComponent = []() -> std::unique_ptr<Component> { return detail::CreateComponent<T>(); };
        info->componentObject = [](Component* c) -> void* { return static_cast<T*>(c); };
        detail::registeredTypeName<T> = detail::InternTypeName(name);
    } else if constexpr (std::is_base_of_v<Asset, T>) {
        info->kind = TypeInfo::Kind::Asset;
        info->createAsset = [] { return std::make_shared<T>(); };
        info->assetObject = [](Asset* a) -> void* { return static_cast<T*>(a); };
    }
    if constexpr (Reflectable<T>) {
        TypeBuilder<T> builder(*info);
        T::Reflect(builder);
    }
    return Add(std::move(info));
}

template <class E>
void TypeRegistry::RegisterEnum(const std::string& name,
                                std::initializer_list<std::pair<const char*, E>> values) {
    EnumInfo info{name, {}};
    for (const auto& [valueName, value] : values) {
        info.values.emplace_back(valueName, static_cast<long long>(value));
    }
    _enums[std::type_index(typeid(E))] = std::move(info);
}

}  // namespace engine
