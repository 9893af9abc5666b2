/*
 * Combines a graphic's own colour with its canvases' group colours, and passes animated scale
 * straight to the object's Transform, so no second copy can drift.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Vector3 Graphic::AnimatedScale() const {
    return GetGameObject().GetTransform().LocalScale();
}

void Graphic::SetAnimatedScale(Vector3 scale) {
    GetGameObject().GetTransform().SetLocalScale(scale);
}

Color Graphic::DrawColor() const {
    Color color = _color * _tint;
    // Starts at the graphic's own object and continues past the first canvas, so nested groups
    // multiply: 0.5 within 0.5 leaves 0.25.
    for (const GameObject* o = &GetGameObject(); o != nullptr; o = o->Parent()) {
        if (const auto* canvas = o->GetComponent<Canvas>()) {
            color = color * canvas->GroupColor();
        }
    }
    return color;
}

RectTransform* Graphic::Rect() const {
    return GetComponent<RectTransform>();
}

void Graphic::Reflect(TypeBuilder<Graphic>& type) {
    type.Field("_color", &Graphic::_color).Field("_raycastTarget", &Graphic::_raycastTarget);
}

}  // namespace engine
