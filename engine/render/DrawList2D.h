#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"

namespace engine {

/// A rectangle in screen pixels, origin at the bottom left.
struct PixelRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool Contains(Vector2 point) const {
        return point.x >= x && point.y >= y && point.x <= x + width && point.y <= y + height;
    }
};

/// One textured, tinted screen rectangle of the overlay pass.
struct Quad2D {
    PixelRect rect;
    /// Texture coordinates of the rect's bottom-left and top-right corners (v grows upwards).
    Vector2 uvMin{0, 0};
    Vector2 uvMax{1, 1};
    Color color = Color::White();
    /// Null draws flat colour.
    std::shared_ptr<const Texture> texture;
    /// Pixels outside this rect are not drawn (scroll view masks).
    std::optional<PixelRect> clip;
};

/// The screen-space quads of one frame, drawn in order after the 3D scene (later ones on top).
class DrawList2D {
public:
    void Add(Quad2D quad) { _quads.push_back(std::move(quad)); }
    const std::vector<Quad2D>& Quads() const { return _quads; }
    void Clear() { _quads.clear(); }

private:
    std::vector<Quad2D> _quads;
};

}  // namespace engine
