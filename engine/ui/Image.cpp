/*
 * Emits one quad for an image, trimmed to the filled part when the type asks for it.
 */
#include "engine/ui/Image.h"

#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    _fillAmount = Mathf::Clamp(amount, 0.0f, 1.0f);
}

void Image::Populate(DrawList2D& list, const std::optional<PixelRect>& clip) {
    const RectTransform* rect = Rect();
    if (rect == nullptr) {
        return;
    }
    Quad2D quad;
    quad.rect = rect->ScreenRect();
    if (_type == ImageType::Filled) {
        // Clamped again because reflection binds the field directly, bypassing the setter.
        const float fill = Mathf::Clamp(_fillAmount, 0.0f, 1.0f);
        if (_fillMethod == FillMethod::Horizontal) {
            // Rect and texture range shrink together, so the sprite is cut off, not squeezed: 200
            // pixels at 0.25 draws 50 with u ending at 0.25.
            quad.rect.width *= fill;
            quad.uvMax.x = fill;
        } else {
            quad.rect.height *= fill;
            quad.uvMax.y = fill;
        }
        // An empty bar adds no quad.
        if (fill <= 0) {
            return;
        }
    }
    quad.color = DrawColor();
    quad.texture = _sprite;
    quad.clip = clip;
    list.Add(std::move(quad));
}

void Image::Reflect(TypeBuilder<Image>& type) {
    type.Base<Graphic>()
        .Field("_sprite", &Image::_sprite)
        .Field("_type", &Image::_type)
        .Field("_fillMethod", &Image::_fillMethod)
        .Field("_fillAmount", &Image::_fillAmount);
}

}  // namespace engine
