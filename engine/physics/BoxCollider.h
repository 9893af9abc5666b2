#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// An axis-aligned box in the object's local space.
class BoxCollider : public Collider {
public:
    /// Full edge lengths in local units, before the object's scale.
    Vector3 Size() const { return _size; }
    void SetSize(Vector3 size);

    static void Reflect(TypeBuilder<BoxCollider>& t) {
        t.Base<Collider>().Field("_size", &BoxCollider::_size);
    }

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;

private:
    Vector3 _size{1, 1, 1};
};

}  // namespace engine
