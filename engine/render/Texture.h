#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

/// An RGBA8 image kept on the CPU; the renderer uploads it on first use. Loaded from PNG files
/// under the content folder ("sprites/knob.png") or built in code (font atlases, generated sprites).
class Texture : public Asset {
public:
    Texture() = default;
    /// `rgba` holds width * height * 4 bytes, rows from the top. [Limit: width, height > 0]
    Texture(int width, int height, std::vector<std::uint8_t> rgba);

    /// Longest side of an image the game reads.
    static constexpr int MaxSide = 4096;
    /// Decodes PNG (or any format the image reader knows); null with `error` on bad bytes or an
    /// image larger than MaxSide on a side.
    static std::shared_ptr<Texture> Decode(const std::string& bytes, std::string& error);

    int Width() const { return _width; }
    int Height() const { return _height; }
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _pixels;
};

}  // namespace engine
