/*
 * Turns a label's string into positioned lines of glyphs and adds them to a draw list. Layout does
 * the measuring: it splits the text, derives a pixel size from the canvas factor and the drawn
 * scale, and places each baseline inside the screen rect. Populate and DrawnRect both start from a
 * fresh Layout, so the reported bounds and the drawn glyphs agree, and nothing is cached between
 * calls. An empty layout makes both of them give up quietly.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// The returned views point into `text`, so they hold only while that storage is unchanged.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The end of the text closes the last line just as a break does, so "a\n" gives "a" and an
        // empty second line.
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

std::optional<Text::LineLayout> Text::Layout() const {
    const RectTransform* rect = Rect();
    const Font* font = Engine::Current().GetService<EventSystem>().DefaultFont();
    if (rect == nullptr || font == nullptr || _text.empty()) {
        return std::nullopt;
    }
    // Glyphs follow the drawn rect: the font size takes the vertical scale, the width the ratio.
    const Canvas* canvas = rect->GetCanvas();
    // A mirrored (negative) scale sizes the text like its positive counterpart; the glyphs
    // themselves are not flipped.
    const Vector2 scale{std::abs(rect->UiScale().x), std::abs(rect->UiScale().y)};
    LineLayout layout;
    layout.font = font;
    layout.pixelSize =
        static_cast<float>(_fontSize) * (canvas != nullptr ? canvas->ScaleFactor() : 1.0f) * scale.y;
    // Written as negated comparisons so that NaN is rejected too. Past this point `scale.y` cannot
    // be zero, which the stretch division below relies on.
    if (!(layout.pixelSize > 0) || !std::isfinite(layout.pixelSize) || !(scale.x > 0) ||
        !std::isfinite(scale.x)) {
        return std::nullopt;
    }
    layout.stretch = scale.x / scale.y;
    const PixelRect r = rect->ScreenRect();
    const std::vector<std::string_view> lines = Lines(_text);
    layout.lineHeight = font->LineHeight(layout.pixelSize);
    const float blockHeight = layout.lineHeight * static_cast<float>(lines.size());
    // The anchors are numbered row by row, three to a row: LowerCenter is 7, giving column 1 and
    // row 2.
    const int column = static_cast<int>(_alignment) % 3;
    const int row = static_cast<int>(_alignment) / 3;
    // With y up, a 40-pixel block centred in a rect from 100 to 160 gets its top at 150.
    layout.top = row == 0   ? r.y + r.height
                 : row == 1 ? r.y + (r.height + blockHeight) / 2
                            : r.y + blockHeight;
    // Centre capitals in each line box: the baseline sits half the cap room below the middle.
    const float firstBaseline = layout.top - (layout.lineHeight + font->Ascent(layout.pixelSize) * 0.75f) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float width = font->LineWidth(lines[i], layout.pixelSize, layout.stretch);
        // A line wider than the rect is not shrunk: centred, 300 pixels in a 200-pixel rect start
        // 50 left of it.
        const float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - width) / 2 : r.x + r.width - width;
        layout.lines.push_back(
            {lines[i], {x, firstBaseline - layout.lineHeight * static_cast<float>(i)}, width});
    }
    return layout;
}

std::optional<PixelRect> Text::DrawnRect() const {
    const std::optional<LineLayout> layout = Layout();
    if (!layout) {
        return std::nullopt;
    }
    float left = 1e30f;
    float right = -1e30f;
    for (const auto& line : layout->lines) {
        left = std::min(left, line.origin.x);
        right = std::max(right, line.origin.x + line.width);
    }
    const float height = layout->lineHeight * static_cast<float>(layout->lines.size());
    return PixelRect{left, layout->top - height, right - left, height};
}

void Text::Populate(DrawList2D& list, const std::optional<PixelRect>& clip) {
    const std::optional<LineLayout> layout = Layout();
    if (!layout) {
        return;
    }
    const Color color = DrawColor();
    // The ratio is pixels per reference pixel. A zero font size never gets here, as Layout returns
    // nothing for it.
    const float outline = _outlineWidth * layout->pixelSize / static_cast<float>(_fontSize);
    Color outlineColor = _outlineColor;
    outlineColor.a *= color.a;
    for (const auto& line : layout->lines) {
        if (outline > 0 && outlineColor.a > 0) {
            // Eight copies around the glyphs, under the text itself.
            for (int k = 0; k < 8; ++k) {
                // Steps of an eighth of a turn, in radians.
                const float angle = static_cast<float>(k) * 0.785398f;
                const Vector2 offset{std::cos(angle) * outline, std::sin(angle) * outline};
                layout->font->AppendLine(line.text, line.origin + offset, layout->pixelSize, outlineColor,
                                         list, clip, layout->stretch);
            }
        }
        layout->font->AppendLine(line.text, line.origin, layout->pixelSize, color, list, clip,
                                 layout->stretch);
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
