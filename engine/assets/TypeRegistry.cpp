/*
 * Stores type descriptions and finds them by name or by exact C++ type, and calls reflected
 * methods on components. The list of types owns the descriptions, while both maps hold plain
 * pointers into it, so entries must stay in the list as long as the registry is used. Enums live
 * in a map of their own.
 */
#include "engine/assets/TypeRegistry.h"

namespace engine {

TypeRegistry::TypeRegistry() = default;

// The pointers taken here stay valid when `info` moves into the list, because only the owner
// moves, not the heap object. A type added under a second name is afterwards found by type under
// the latest one.
const TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    const TypeInfo& added = *info;
    _byName[added.name] = &added;
    _byType[added.type] = &added;
    _types.push_back(std::move(info));
    return added;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    const auto it = _byName.find(std::string(name));
    return it == _byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    const auto it = _byType.find(type);
    return it == _byType.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    const auto it = _enums.find(type);
    return it == _enums.end() ? nullptr : &it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> all;
    for (const auto& info : _types) {
        all.push_back(info.get());
    }
    return all;
}

std::unique_ptr<Component> TypeRegistry::CreateComponent(const TypeInfo& type) const {
    return type.createComponent ? type.createComponent() : nullptr;
}

namespace {
// Content gives `1` for a float as readily as `1.0`; a missing argument means the default and a
// method without a parameter ignores one. Text and numbers do not convert, nor fractions to ints.
bool FitArgument(MethodArgument::Kind wanted, MethodArgument& argument) {
    using Kind = MethodArgument::Kind;
    if (wanted == Kind::None || argument.kind == Kind::None || argument.kind == wanted) {
        return true;
    }
    if (wanted == Kind::Float && argument.kind == Kind::Int) {
        argument.floatValue = static_cast<float>(argument.intValue);
        return true;
    }
    return false;
}
}  // namespace

bool TypeRegistry::InvokeMethod(Component& target, std::string_view method,
                                const MethodArgument& argument) const {
    // The lookup is by exact dynamic type: a class that is not registered itself is not found
    // through a registered base.
    const TypeInfo* info = Find(std::type_index(typeid(target)));
    const MethodInfo* found = info != nullptr ? info->FindMethod(method) : nullptr;
    // Fitted on a copy, because an int passed for a float parameter has its `floatValue` filled
    // in.
    MethodArgument fitted = argument;
    if (found == nullptr || !FitArgument(found->argument, fitted)) {
        return false;
    }
    found->invoke(target, fitted);
    return true;
}

}  // namespace engine
