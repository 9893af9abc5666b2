#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// A text label in DejaVu Sans; lines break at '\n'. Not a pointer target unless asked.
class Text : public Graphic {
public:
    Text();
    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    /// Copies `text` into the label's own storage: no allocation once the label has held a
    /// text as long (for labels written during a race).
    void AssignText(std::string_view text) { _text.assign(text); }
    /// Makes room for a text of `length` bytes without changing the shown one.
    void ReserveText(std::size_t length) { _text.reserve(length); }
    /// Canvas units. [Limit: > 0]
    int FontSize() const { return _fontSize; }
    void SetFontSize(int size) { _fontSize = size; }
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment) { _alignment = alignment; }
    Color OutlineColor() const { return _outlineColor; }
    float OutlineWidth() const { return _outlineWidth; }
    void SetOutline(Color color, float width) {
        _outlineColor = color;
        _outlineWidth = width;
    }

    /// Where the lines are drawn, in screen pixels: each line's own width, the whole block's height
    /// (a line box each); text may reach beyond the rect. Empty without text, canvas or font.
    std::optional<PixelRect> DrawnRect() const;

    void Populate(DrawList2D& list, const std::optional<PixelRect>& clip) override;

    static void Reflect(TypeBuilder<Text>& type);

private:
    struct Line {
        std::string_view text;
        Vector2 origin;  // the baseline's start, pixels
        float width;
    };
    struct LineLayout {
        const Font* font = nullptr;
        float pixelSize = 0;
        float stretch = 1;
        float lineHeight = 0;
        float top = 0;
        std::vector<Line> lines;
    };
    std::optional<LineLayout> Layout() const;

    std::string _text;
    int _fontSize = 48;
    TextAnchor _alignment = TextAnchor::MiddleCenter;
    /// An outline drawn around the glyphs, `_outlineWidth` reference pixels wide, so that text
    /// stays legible on any background; none while the width is 0. It fades with the text.
    Color _outlineColor{0, 0, 0, 1};
    float _outlineWidth = 0;
};

}  // namespace engine
