#pragma once

namespace Rework {

/// What the race outcome asks of a character's physics puppet.
class ICharacterPuppet {
public:
    virtual ~ICharacterPuppet() = default;
    /// Goes limp, unless the puppet is a kinematic copy of the animation.
    virtual void Dead() = 0;
    /// Comes alive again where the ragdoll lies, unless the puppet is kinematic.
    virtual void Alive() = 0;
    /// Becomes an exact kinematic copy of the animation, for good.
    virtual void EnableKinematic() = 0;
    /// Whether there is ground below the ragdoll for a racer to stand on (none while it falls
    /// off the course).
    virtual bool RagdollOverGround() const = 0;
};

}  // namespace Rework
