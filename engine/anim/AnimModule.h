#pragma once

namespace engine {

class Engine;

/// Sets up animation on `engine`: registers engine.Animator and its update-mode enum, the
/// ".clip.json" and ".controller.json" loaders, and hooks the animators into the frame (after
/// Update, and per physics step for physics-loop animators). Calling it again does nothing.
void InstallAnimation(Engine& engine);

}  // namespace engine
