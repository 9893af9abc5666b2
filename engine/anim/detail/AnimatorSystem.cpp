/*
 * Keeps a duplicate-free list of animators and advances them from two engine phases. Install hooks
 * both phases to Update, and each phase takes just the animators whose mode belongs to it, so an
 * animator moves in one loop and not in both.
 */
#include "engine/anim/detail/AnimatorSystem.h"

#include <algorithm>
#include <exception>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"

namespace engine::detail {

void AnimatorSystem::Add(Animator& animator) {
    if (std::find(_animators.begin(), _animators.end(), &animator) == _animators.end()) {
        _animators.push_back(&animator);
    }
}

void AnimatorSystem::Remove(Animator& animator) {
    std::erase(_animators, &animator);
}

void AnimatorSystem::Install() {
    if (_installed) {
        return;
    }
    _installed = true;
    _engine->OnPhase(FramePhase::Animate, [this] { Update(false); });
    _engine->OnPhase(FramePhase::PhysicsAnimate, [this] { Update(true); });
}

void AnimatorSystem::Update(bool physicsLoop) {
    const TimeState& time = _engine->GetTime();
    // A snapshot: events and OnAnimatorMove may enable or disable animators while this runs.
    _snapshot = _animators;
    for (Animator* animator : _snapshot) {
        if (!animator->IsActiveAndEnabled()) {
            continue;
        }
        const AnimatorUpdateMode mode = animator->UpdateMode();
        // Both sides are bools: the physics phase lets AnimatePhysics animators through, the frame
        // phase those of the other modes.
        if ((mode == AnimatorUpdateMode::AnimatePhysics) != physicsLoop) {
            continue;
        }
        const float dt = mode == AnimatorUpdateMode::UnscaledTime ? time.unscaledDeltaTime : time.deltaTime;
        // An exception from one animator is logged and the loop goes on, so those after it still
        // advance.
        try {
            animator->Advance(dt);
        } catch (const std::exception& e) {
            Log::Error(animator->Describe() + ": animator update failed: " + e.what());
        }
    }
}

}  // namespace engine::detail
