#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace Rework {

/// The area behind the finish line that opponents head for.
class FinishBox : public engine::Component {
public:
    /// A uniform random point of the ellipse inscribed in the box's horizontal cross-section, at
    /// the height of the box centre (world space; rotation and scale are ignored).
    engine::Vector3 GetRandomPoint() const;

    static void Reflect(engine::TypeBuilder<FinishBox>& t) {
        t.Field("_size", &FinishBox::_size).Field("_gizmosSphereRadius", &FinishBox::_gizmosSphereRadius);
    }

private:
    /// Extent of the box, metres, centred on the object's position and aligned with the world.
    engine::Vector3 _size{1, 1, 1};
    /// Drawing aid only.
    float _gizmosSphereRadius = 0.5f;
};

}  // namespace Rework
