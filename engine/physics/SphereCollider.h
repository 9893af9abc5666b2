#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A sphere; with a non-uniform scale the largest axis scales the radius.
class SphereCollider : public Collider {
public:
    /// Local units, before the object's scale. [Limit: > 0]
    float Radius() const { return _radius; }
    void SetRadius(float radius);

    static void Reflect(TypeBuilder<SphereCollider>& t) {
        t.Base<Collider>().Field("_radius", &SphereCollider::_radius);
    }

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;

private:
    float _radius = 0.5f;
};

}  // namespace engine
