#pragma once

namespace engine {

class Engine;

/// Sets up navigation on `engine`: registers engine.NavMeshSettings and engine.NavMeshAgent and
/// steps the agents in the navigation phase of every frame. Calling it again does nothing.
void InstallNavigation(Engine& engine);

}  // namespace engine
