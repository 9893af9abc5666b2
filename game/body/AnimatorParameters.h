#pragma once

#include "engine/anim/AnimatorHash.h"

namespace Rework {

/// The animator's hashes of the parameter and state names the character controller shares with
/// the code. Note the lower-case first letters of "isGrounded" and "isStunned".
struct AnimatorParameters {
    /// bool
    static constexpr int IsIdle = engine::AnimatorHash("IsIdle");
    /// trigger
    static constexpr int GetUp = engine::AnimatorHash("GetUp");
    /// trigger
    static constexpr int Jump = engine::AnimatorHash("Jump");
    /// bool
    static constexpr int IsFall = engine::AnimatorHash("IsFall");
    /// bool
    static constexpr int IsGrounded = engine::AnimatorHash("isGrounded");
    /// bool
    static constexpr int IsStunned = engine::AnimatorHash("isStunned");
    /// int, written by the first-generation character only
    static constexpr int RunIndex = engine::AnimatorHash("RunIndex");
    /// int, written by the first-generation character only
    static constexpr int GetUpIndex = engine::AnimatorHash("GetUpIndex");
    /// state name
    static constexpr int VictoryAnimation = engine::AnimatorHash("VictoryAnimation");
    /// state name
    static constexpr int DefeatStart = engine::AnimatorHash("DefeatStart");
};

}  // namespace Rework
