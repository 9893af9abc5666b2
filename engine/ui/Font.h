#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Texture.h"

namespace engine {

/// A TrueType font baked once into a glyph atlas (Latin-1 and a few signs screens use: the dash,
/// the ellipsis, arrows and stars), drawn at any pixel size by scaling. Other code points, and
/// signs the font lacks, draw as '?'.
class Font {
public:
    /// Null (with `error`) when the bytes are not a usable font.
    static std::shared_ptr<Font> Load(const std::string& ttf, std::string& error);

    /// Width of one line of UTF-8 `text` at `pixelSize`, in pixels; `stretch` widens the glyphs
    /// (1: their own proportions).
    float LineWidth(std::string_view text, float pixelSize, float stretch = 1) const;
    /// Distance between baselines at `pixelSize`, in pixels.
    float LineHeight(float pixelSize) const { return pixelSize * 1.2f; }
    /// Height above the baseline of capital letters at `pixelSize`.
    float Ascent(float pixelSize) const { return pixelSize * _ascent; }
    /// Adds one line's glyph quads with the baseline starting at `origin` (pixels, y up), glyphs
    /// widened by `stretch` as in LineWidth.
    void AppendLine(std::string_view text, Vector2 origin, float pixelSize, Color color, DrawList2D& list,
                    const std::optional<PixelRect>& clip, float stretch = 1) const;

private:
    struct Glyph {
        float x0, y0, x1, y1;  // atlas pixels, rows from the top
        float xoff, yoff, advance;
    };
    const Glyph* Find(char32_t codepoint) const;
    /// Renders the extra signs the font has into the atlas rows from `firstRow` down.
    void BakeExtras(const std::string& ttf, const void* info, std::vector<unsigned char>& bitmap,
                    int firstRow);

    static constexpr int FirstChar = 32;
    static constexpr int CharCount = 224;
    static constexpr float BakeSize = 64;
    std::vector<Glyph> _glyphs;
    std::map<char32_t, Glyph> _extras;
    std::shared_ptr<Texture> _atlas;
    float _ascent = 0.75f;
};

}  // namespace engine
