#pragma once

#include <memory>

#include "engine/assets/Asset.h"
#include "engine/assets/Reflection.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"

namespace engine {

/// Surface of a mesh: colour, optional texture with tiling and offset, lit or unlit. A data asset
/// ("materials/grass.asset.json", type "engine.Material") shared by every renderer that names it.
class Material : public Asset {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    const std::shared_ptr<Texture>& MainTexture() const { return _texture; }
    void SetMainTexture(std::shared_ptr<Texture> texture) { _texture = std::move(texture); }
    /// Texture repeats across the surface (1, 1: once).
    Vector2 TextureScale() const { return _tiling; }
    void SetTextureScale(Vector2 tiling) { _tiling = tiling; }
    /// Shift of the texture coordinates, in texture widths; scrolling belts animate it.
    Vector2 TextureOffset() const { return _offset; }
    void SetTextureOffset(Vector2 offset) { _offset = offset; }
    /// Lit by the directional light and ambient; unlit materials show their colour as is.
    bool Lit() const { return _lit; }
    void SetLit(bool lit) { _lit = lit; }

    static void Reflect(TypeBuilder<Material>& type);

private:
    Color _color = Color::White();
    std::shared_ptr<Texture> _texture;
    Vector2 _tiling = Vector2::One();
    Vector2 _offset;
    bool _lit = true;
};

}  // namespace engine
