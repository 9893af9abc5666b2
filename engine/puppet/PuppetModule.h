#pragma once

namespace engine {

class Engine;

/// Registers the puppet types and hooks the puppets and body IK into the frame: bodies are driven
/// at every physics step (before the world step), IK is solved and the rig posed from the ragdoll
/// after animation, and the animated poses are put back before the next animation. Call after
/// InstallPhysics and InstallAnimation, once per engine.
void InstallPuppet(Engine& engine);

}  // namespace engine
