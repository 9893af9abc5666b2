#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// Axis of a capsule in the object's local space.
enum class CapsuleDirection { X, Y, Z };

/// A capsule: a cylinder with half-sphere caps, `Height` from tip to tip along `Direction`.
class CapsuleCollider : public Collider {
public:
    /// Local units. [Limit: > 0]
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    /// Tip to tip, local units; never less than twice the radius in the shape.
    float Height() const { return _height; }
    void SetHeight(float height);
    CapsuleDirection Direction() const { return _direction; }

    static void Reflect(TypeBuilder<CapsuleCollider>& t) {
        t.Base<Collider>()
            .Field("_radius", &CapsuleCollider::_radius)
            .Field("_height", &CapsuleCollider::_height)
            .Field("_direction", &CapsuleCollider::_direction);
    }

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    CapsuleDirection _direction = CapsuleDirection::Y;
};

}  // namespace engine
