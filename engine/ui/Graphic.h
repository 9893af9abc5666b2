#pragma once

#include <optional>

#include "engine/anim/AnimatedGraphic.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class RectTransform;

/// Base of the visible UI elements: a colour and whether pointers hit it. Needs a RectTransform
/// on its object. Animator "color" tracks drive its colour and "uiScale" tracks its object's local
/// scale, which the layout applies when drawing and hit-testing.
class Graphic : public Component, public IAnimatedGraphic {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    /// Pointers hit it (and it blocks what lies below).
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }
    /// A factor on the colour for state feedback (buttons pressed or disabled).
    void SetTint(Color tint) { _tint = tint; }
    /// Colour times tint times the group colours of the enclosing canvases.
    Color DrawColor() const;

    Color AnimatedColor() const override { return _color; }
    void SetAnimatedColor(Color color) override { _color = color; }
    /// The object's local scale (the Transform holds it).
    Vector3 AnimatedScale() const override;
    void SetAnimatedScale(Vector3 scale) override;

    RectTransform* Rect() const;
    /// Adds this graphic's quads for its screen rect, clipped to `clip` when given.
    virtual void Populate(DrawList2D& list, const std::optional<PixelRect>& clip) = 0;

    static void Reflect(TypeBuilder<Graphic>& type);

private:
    Color _color = Color::White();
    bool _raycastTarget = true;
    Color _tint = Color::White();
};

}  // namespace engine
