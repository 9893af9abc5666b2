/*
 * Bakes a TrueType font once, at one size, into a single atlas and draws text by scaling quads cut
 * from it. Load checks the tables and the glyph sizes before the baker runs, since the baker
 * relies on both, then packs the extra signs below the main range. Measuring and drawing share one
 * decoder and one glyph lookup, so a line's measured width is the distance the pen travels when it
 * is drawn.
 */
#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>

#include "engine/ui/detail/TrueTypeCheck.h"

namespace engine {

namespace {

constexpr int AtlasSize = 1024;
// Signs outside Latin-1 that screens use: en and em dash, ellipsis, single angle quotes, left and
// right arrows, a filled and an empty star.
constexpr char32_t ExtraSigns[] = {0x2013, 0x2014, 0x2026, 0x2039, 0x203A, 0x2190, 0x2192, 0x2605, 0x2606};

// Decodes one UTF-8 code point; malformed bytes read as '?'.
char32_t NextCodepoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // At least one byte is consumed per call, which is what ends the callers' loops. The index
    // must be inside the text on entry.
    const unsigned char lead = byte(i++);
    int extra = lead < 0x80           ? 0
                : (lead >> 5) == 0x6  ? 1
                : (lead >> 4) == 0xE  ? 2
                : (lead >> 3) == 0x1E ? 3
                                      : -1;
    if (extra < 0) {
        return U'?';
    }
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. E2 80 94
    // starts as 2, becomes 0x80 and ends as 0x2014, the em dash.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks the sequence is not consumed and is decoded afresh, so E2 followed
        // by 'A' reads as '?' and then 'A'.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) {
            return U'?';
        }
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

// The baker checks only that a glyph's rows fit the atlas; a glyph wider than the atlas would be
// written past its end.
bool GlyphsFitAtlas(const stbtt_fontinfo& info, int first, int count, float pixelSize) {
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelSize);
    for (int codepoint = first; codepoint < first + count; ++codepoint) {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        stbtt_GetCodepointBitmapBox(&info, codepoint, scale, scale, &x0, &y0, &x1, &y1);
        // Each side may take up to a quarter of the atlas, 256 pixels. An empty box, such as a
        // space has, passes.
        if (x1 - x0 < 0 || y1 - y0 < 0 || x1 - x0 > AtlasSize / 4 || y1 - y0 > AtlasSize / 4) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns null with the reason in error when the font is refused; on success error is left as it
// was.
std::shared_ptr<Font> Font::Load(const std::string& ttf, std::string& error) {
    const auto* data = reinterpret_cast<const unsigned char*>(ttf.data());
    // The baker trusts every offset in the file: the tables are checked first.
    if (std::string problem = detail::CheckTrueType(ttf, FirstChar, CharCount); !problem.empty()) {
        error = "not a usable TrueType font: " + problem;
        return nullptr;
    }
    stbtt_fontinfo info;
    if (stbtt_InitFont(&info, data, 0) == 0) {
        error = "not a TrueType font";
        return nullptr;
    }
    if (!GlyphsFitAtlas(info, FirstChar, CharCount, BakeSize)) {
        error = "the font's glyphs are larger than the atlas";
        return nullptr;
    }
    std::vector<unsigned char> bitmap(static_cast<std::size_t>(AtlasSize) * AtlasSize);
    std::vector<stbtt_bakedchar> baked(CharCount);
    // A positive result is the first unused row; zero or a negative one means that not every glyph
    // fitted.
    const int usedRows = stbtt_BakeFontBitmap(data, 0, BakeSize, bitmap.data(), AtlasSize, AtlasSize,
                                              FirstChar, CharCount, baked.data());
    if (usedRows <= 0) {
        error = "the font's glyphs do not fit the atlas";
        return nullptr;
    }
    auto font = std::shared_ptr<Font>(new Font());
    for (const stbtt_bakedchar& b : baked) {
        font->_glyphs.push_back({static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
                                 static_cast<float>(b.y1), b.xoff, b.yoff, b.xadvance});
    }
    // Must run before the bitmap is copied into the texture below. The extra 1 leaves an empty row
    // between the two groups of glyphs.
    font->BakeExtras(ttf, &info, bitmap, usedRows + 1);
    int ascent = 0;
    int descent = 0;
    int gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // Kept as a fraction of the pixel size, so it can be multiplied by any text size. With ascent
    // 1900 and descent -500 in font units it is 1900 / 2400, about 0.79.
    font->_ascent = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, BakeSize) / BakeSize;
    // White with the glyph coverage as alpha, so the colour of a quad alone sets the colour of the
    // text.
    std::vector<std::uint8_t> rgba(bitmap.size() * 4, 255);
    for (std::size_t i = 0; i < bitmap.size(); ++i) {
        rgba[i * 4 + 3] = bitmap[i];
    }
    font->_atlas = std::make_shared<Texture>(AtlasSize, AtlasSize, std::move(rgba));
    return font;
}

// Packs signs left to right with one pixel between them: a sign 20 wide at x = 1 puts the next at
// 22. Both ttf and fontInfo, which points to an stbtt_fontinfo, must describe the same font.
void Font::BakeExtras(const std::string& ttf, const void* fontInfo, std::vector<unsigned char>& bitmap,
                      int firstRow) {
    const auto& info = *static_cast<const stbtt_fontinfo*>(fontInfo);
    const float scale = stbtt_ScaleForPixelHeight(&info, BakeSize);
    int penX = 1;
    int rowHeight = 0;
    int row = firstRow;
    for (const char32_t sign : ExtraSigns) {
        const int codepoint = static_cast<int>(sign);
        // Each sign's outline is checked like the Latin-1 range; one the font lacks or that fails
        // the check is left out and draws as '?'.
        if (stbtt_FindGlyphIndex(&info, codepoint) == 0 ||
            !detail::CheckTrueType(ttf, codepoint, 1).empty()) {
            continue;
        }
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        stbtt_GetCodepointBitmapBox(&info, codepoint, scale, scale, &x0, &y0, &x1, &y1);
        const int w = x1 - x0;
        const int h = y1 - y0;
        if (w < 0 || h < 0 || w > AtlasSize / 4 || h > AtlasSize / 4) {
            continue;
        }
        // The next row starts below the tallest sign of this one, so signs of different heights do
        // not overlap.
        if (penX + w + 1 > AtlasSize) {
            penX = 1;
            row += rowHeight + 1;
            rowHeight = 0;
        }
        if (row + h + 1 > AtlasSize) {
            break;  // the atlas is full
        }
        stbtt_MakeCodepointBitmap(&info, bitmap.data() + static_cast<std::size_t>(row) * AtlasSize + penX, w,
                                  h, AtlasSize, scale, scale, codepoint);
        int advance = 0;
        int bearing = 0;
        stbtt_GetCodepointHMetrics(&info, codepoint, &advance, &bearing);
        // Same layout as the baked glyphs: atlas box, offset from the pen and the baseline, then
        // the advance, converted here from font units to pixels.
        _extras[sign] = {
            static_cast<float>(penX),           static_cast<float>(row), static_cast<float>(penX + w),
            static_cast<float>(row + h),        static_cast<float>(x0),  static_cast<float>(y0),
            static_cast<float>(advance) * scale};
        penX += w + 1;
        rowHeight = std::max(rowHeight, h);
    }
}

// The result is not null: anything unknown gets the glyph of '?'. The subtraction is signed, so a
// code point below the range turns negative instead of wrapping to a large index.
const Font::Glyph* Font::Find(char32_t codepoint) const {
    if (const auto extra = _extras.find(codepoint); extra != _extras.end()) {
        return &extra->second;
    }
    const auto index = static_cast<long long>(codepoint) - FirstChar;
    if (index < 0 || index >= CharCount) {
        return &_glyphs[static_cast<std::size_t>('?' - FirstChar)];
    }
    return &_glyphs[static_cast<std::size_t>(index)];
}

// Adds up the advances without kerning; an empty text is 0 wide. Stretch acts on the width alone.
float Font::LineWidth(std::string_view text, float pixelSize, float stretch) const {
    const float scale = pixelSize / BakeSize * stretch;
    float width = 0;
    for (std::size_t i = 0; i < text.size();) {
        width += Find(NextCodepoint(text, i))->advance * scale;
    }
    return width;
}

void Font::AppendLine(std::string_view text, Vector2 origin, float pixelSize, Color color, DrawList2D& list,
                      const std::optional<PixelRect>& clip, float stretch) const {
    const float scale = pixelSize / BakeSize;
    const float scaleX = scale * stretch;
    float pen = origin.x;
    for (std::size_t i = 0; i < text.size();) {
        const Glyph& g = *Find(NextCodepoint(text, i));
        const float width = (g.x1 - g.x0) * scaleX;
        const float height = (g.y1 - g.y0) * scale;
        // A space has no picture, so it adds no quad, but the pen still moves on below.
        if (width > 0 && height > 0) {
            Quad2D quad;
            // The origin lies on the baseline with y upwards, while yoff counts downwards. At
            // scale 0.5, a yoff of -30 and 40 rows put the top 15 above the baseline and the
            // bottom 5 below it.
            const float top = origin.y - g.yoff * scale;
            quad.rect = {pen + g.xoff * scaleX, top - height, width, height};
            // Atlas rows count from the top and v from the bottom, hence the flip: rows 0 to 64
            // become v 0.9375 to 1.
            quad.uvMin = {g.x0 / AtlasSize, 1 - g.y1 / AtlasSize};
            quad.uvMax = {g.x1 / AtlasSize, 1 - g.y0 / AtlasSize};
            quad.color = color;
            quad.texture = _atlas;
            quad.clip = clip;
            list.Add(std::move(quad));
        }
        pen += g.advance * scaleX;
    }
}

}  // namespace engine
