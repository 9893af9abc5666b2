#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

/// What animator "color" and "uiScale" tracks drive on their target object: UI images and labels,
/// rig parts. The first component of the object that implements it receives the values.
class IAnimatedGraphic {
public:
    virtual ~IAnimatedGraphic() = default;
    virtual Color AnimatedColor() const = 0;
    virtual void SetAnimatedColor(Color color) = 0;
    virtual Vector3 AnimatedScale() const = 0;
    virtual void SetAnimatedScale(Vector3 scale) = 0;
};

/// Marks a component whose OnAnimatorMove takes the animator's root motion: when a component of
/// the animator's object implements it, the animator hands the motion over instead of moving the
/// object itself.
class IAnimatorMoveHandler {
public:
    virtual ~IAnimatorMoveHandler() = default;
};

}  // namespace engine
