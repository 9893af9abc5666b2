#pragma once

namespace engine {
class TypeRegistry;
}

/// Registers every component, asset and enum of the game under the names content files use.
void RegisterGameTypes(engine::TypeRegistry& types);
/// The first-generation characters' types; part of RegisterGameTypes.
void RegisterLegacyTypes(engine::TypeRegistry& types);
