#pragma once

namespace engine {

class Engine;

/// Registers the component types of every engine module and installs their services and frame
/// hooks on `engine`. The game calls it once, right after creating the engine.
void InstallModules(Engine& engine);

}  // namespace engine
