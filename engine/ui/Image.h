#pragma once

#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };

/// A sprite (a PNG texture, or flat colour without one) stretched over its rect; a filled image
/// shows only `FillAmount` of it from the left or bottom, for bars.
class Image : public Graphic {
public:
    const std::shared_ptr<Texture>& Sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Texture> sprite) { _sprite = std::move(sprite); }
    ImageType Type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    FillMethod GetFillMethod() const { return _fillMethod; }
    /// [0, 1]; values outside are clamped.
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    void Populate(DrawList2D& list, const std::optional<PixelRect>& clip) override;

    static void Reflect(TypeBuilder<Image>& type);

private:
    std::shared_ptr<Texture> _sprite;
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    float _fillAmount = 1;
};

}  // namespace engine
