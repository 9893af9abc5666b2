#pragma once

#include <cstdint>

#include "engine/physics/Collider.h"

namespace engine {

/// Where the last `Move` touched something.
enum class CollisionFlags : std::uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

/// A kinematic upright capsule moved only by `Move`: it sweeps through the world, slides along
/// what it meets, climbs steps up to `StepOffset` and walks slopes up to `SlopeLimit`. It is no
/// rigid body: gravity is the caller's business. Triggers see it like a kinematic body.
class CharacterController : public Collider {
public:
    /// Moves by `displacement` (metres, world) at once, transform included. Returns the flags.
    CollisionFlags Move(Vector3 displacement);
    /// The last `Move` ended on ground (CollisionFlags::Below).
    bool IsGrounded() const { return HasFlag(_flags, CollisionFlags::Below); }
    CollisionFlags Flags() const { return _flags; }
    /// Displacement of the last `Move` divided by the frame time, metres per second.
    Vector3 Velocity() const { return _velocity; }

    /// Tip to tip, metres. [Limit: >= 2 * Radius]
    float Height() const { return _height; }
    void SetHeight(float height);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    /// Steepest walkable ground, degrees.
    float SlopeLimit() const { return _slopeLimit; }
    void SetSlopeLimit(float degrees) { _slopeLimit = degrees; }
    /// Highest step climbed without jumping, metres.
    float StepOffset() const { return _stepOffset; }
    void SetStepOffset(float metres) { _stepOffset = metres; }
    /// Gap kept between the capsule and what it touches, metres.
    float SkinWidth() const { return _skinWidth; }
    /// Moves shorter than this (metres) are ignored.
    float MinMoveDistance() const { return _minMoveDistance; }

    static void Reflect(TypeBuilder<CharacterController>& t) {
        t.Base<Collider>()
            .Field("_height", &CharacterController::_height)
            .Field("_radius", &CharacterController::_radius)
            .Field("_slopeLimit", &CharacterController::_slopeLimit)
            .Field("_stepOffset", &CharacterController::_stepOffset)
            .Field("_skinWidth", &CharacterController::_skinWidth)
            .Field("_minMoveDistance", &CharacterController::_minMoveDistance);
    }

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;

private:
    struct Sweep;
    /// Moves the capsule centre along `motion`, stopping `_skinWidth` short; the hit, if any.
    bool SweepTo(Vector3& centre, Vector3 motion, Sweep& hit) const;
    Vector3 SlideHorizontally(Vector3 centre, Vector3 motion, bool& touchedSide) const;
    /// The normal of the face under a ground contact at `point`.
    Vector3 GroundNormal(Vector3 point, Vector3 sweepNormal, Vector3 centre) const;
    Vector3 WorldCentre() const;
    void PlaceAt(Vector3 centre);

    float _height = 2.0f;
    float _radius = 0.5f;
    float _slopeLimit = 45.0f;
    float _stepOffset = 0.3f;
    float _skinWidth = 0.08f;
    float _minMoveDistance = 0.001f;
    CollisionFlags _flags = CollisionFlags::None;
    Vector3 _velocity;
};

}  // namespace engine
