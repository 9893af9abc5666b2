/*
 * Registers the navigation component types and hooks the navigation system into the engine's
 * frame.
 */
#include "engine/nav/NavModule.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/detail/NavigationSystem.h"

namespace engine {

void InstallNavigation(Engine& engine) {
    TypeRegistry& types = engine.Types();
    // NavMeshAgent is registered last, so finding it means both types are there. Install has its
    // own guard against repeats.
    if (types.Find("engine.NavMeshAgent") == nullptr) {
        types.Register<NavMeshSettings>("engine.NavMeshSettings");
        types.Register<NavMeshAgent>("engine.NavMeshAgent");
    }
    engine.GetService<detail::NavigationSystem>().Install();
}

}  // namespace engine
