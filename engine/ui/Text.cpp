/*
 * Lays out a label line by line and has the font append each line to the draw list. Populate works
 * from the rect as drawn on screen: it derives the pixel size and horizontal stretch, splits the
 * text, places the block by its alignment, then steps down one line height at a time. The outline
 * is the same line appended repeatedly at small offsets before the text, so the order of appending
 * matters.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Runs one step past the last character so that the final line is added too: "a\n" gives "a"
    // and an empty line. The views point into the caller's text, which must outlive them.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}
}  // namespace

Text::Text() {
    SetRaycastTarget(false);
}

void Text::Populate(DrawList2D& list, const std::optional<PixelRect>& clip) {
    const RectTransform* rect = Rect();
    const Font* font = Engine::Current().GetService<EventSystem>().DefaultFont();
    if (rect == nullptr || font == nullptr || _text.empty()) {
        return;
    }
    // Glyphs follow the drawn rect: the font size takes the vertical scale, the width the ratio.
    const Canvas* canvas = rect->GetCanvas();
    const Vector2 scale{std::abs(rect->UiScale().x), std::abs(rect->UiScale().y)};
    const float pixelSize =
        static_cast<float>(_fontSize) * (canvas != nullptr ? canvas->ScaleFactor() : 1.0f) * scale.y;
    // Written as !(x > 0) so that NaN is rejected as well; past this point scale.y and _fontSize
    // are non-zero and can be divided by.
    if (!(pixelSize > 0) || !std::isfinite(pixelSize) || !(scale.x > 0) || !std::isfinite(scale.x)) {
        return;
    }
    const float stretch = scale.x / scale.y;
    const PixelRect r = rect->ScreenRect();
    const std::vector<std::string_view> lines = Lines(_text);
    const float lineHeight = font->LineHeight(pixelSize);
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // Relies on the order of TextAnchor, three columns per row: MiddleRight is 5, so column 2 and
    // row 1.
    const int column = static_cast<int>(_alignment) % 3;
    const int row = static_cast<int>(_alignment) / 3;
    const float top = row == 0   ? r.y + r.height
                      : row == 1 ? r.y + (r.height + blockHeight) / 2
                                 : r.y + blockHeight;
    // Centre capitals in each line box: the baseline sits half the cap room below the middle.
    const float firstBaseline = top - (lineHeight + font->Ascent(pixelSize) * 0.75f) / 2;
    const Color color = DrawColor();
    const float outline = _outlineWidth * pixelSize / static_cast<float>(_fontSize);
    Color outlineColor = _outlineColor;
    outlineColor.a *= color.a;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float width = font->LineWidth(lines[i], pixelSize, stretch);
        const float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - width) / 2 : r.x + r.width - width;
        const Vector2 origin{x, firstBaseline - lineHeight * static_cast<float>(i)};
        if (outline > 0 && outlineColor.a > 0) {
            // Eight copies around the glyphs, under the text itself.
            for (int k = 0; k < 8; ++k) {
                // 0.785398 is an eighth of a turn in radians, so the eight copies are evenly
                // spaced.
                const float angle = static_cast<float>(k) * 0.785398f;
                const Vector2 offset{std::cos(angle) * outline, std::sin(angle) * outline};
                font->AppendLine(lines[i], origin + offset, pixelSize, outlineColor, list, clip, stretch);
            }
        }
        font->AppendLine(lines[i], origin, pixelSize, color, list, clip, stretch);
    }
}

void Text::Reflect(TypeBuilder<Text>& type) {
    type.Base<Graphic>()
        .Field("_text", &Text::_text)
        .Field("_fontSize", &Text::_fontSize)
        .Field("_alignment", &Text::_alignment)
        .Field("_outlineColor", &Text::_outlineColor)
        .Field("_outlineWidth", &Text::_outlineWidth);
}

}  // namespace engine
