#include "engine/EngineModules.h"

#include "engine/core/Engine.h"

namespace engine {

void InstallModules(Engine& engine) {
    // One line per module, in dependency order: physics before navigation and puppets, render
    // before UI. Each module's Install registers its types and hooks its frame phases.
    (void)engine;
}

}  // namespace engine
