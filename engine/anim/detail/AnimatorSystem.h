#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace engine {
class Animator;
}

namespace engine::detail {

/// The engine's live animators, advanced in their frame phase: per frame (normal and unscaled
/// modes) or per physics step. Animators join while active and enabled.
class AnimatorSystem : public Service {
public:
    explicit AnimatorSystem(Engine& engine) : _engine(&engine) {}

    void Add(Animator& animator);
    void Remove(Animator& animator);
    /// Advances the animators of the frame (false) or of the physics loop (true).
    void Update(bool physicsLoop);
    std::size_t Count() const { return _animators.size(); }

    /// Hooks the phases once per engine; later calls do nothing.
    void Install();

private:
    Engine* _engine;
    std::vector<Animator*> _animators;
    std::vector<Animator*> _snapshot;
    bool _installed = false;
};

}  // namespace engine::detail
