#pragma once

#include <optional>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class RectTransform;

/// Base of the visible UI elements: a colour and whether pointers hit it. Needs a RectTransform
/// on its object.
class Graphic : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    /// Pointers hit it (and it blocks what lies below).
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }
    /// A factor on the colour for state feedback (buttons pressed or disabled).
    void SetTint(Color tint) { _tint = tint; }
    Color DrawColor() const { return _color * _tint; }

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
