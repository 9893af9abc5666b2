/*
 * Renders the balance chart in software into an in-memory RGBA picture and saves it as a PNG.
 * WriteBalanceChart works out the layout in pixels with y growing upwards, and Canvas turns its
 * rectangles and text into quads that go through one blending routine, where y is flipped to the
 * top-first rows of the file. The font has to be loaded before text is drawn, because text without
 * a font is skipped silently. Later drawing covers earlier drawing, so the order of calls decides
 * what stays visible. A failed write is the one error passed back to the caller.
 */
#include "BalanceChart.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "engine/math/Color.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/Font.h"

namespace {

constexpr int Width = 1200;
constexpr int Height = 600;
constexpr const char* FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// An RGBA picture with its origin at the bottom left, drawn with rectangles and the game's font.
class Canvas {
public:
    // Filling with 255 makes the picture opaque white. Draw changes the three colour bytes and
    // leaves the fourth alone, so the PNG stays opaque.
    Canvas() : _pixels(static_cast<std::size_t>(Width) * Height * 4, 255) {}

    void Fill(float x, float y, float w, float h, engine::Color c) {
        engine::Quad2D quad;
        quad.rect = {x, y, w, h};
        quad.color = c;
        Draw(quad);
    }

    /// One line of text with its baseline's left end at (x, y); `centred` centres it on x.
    void Text(const std::string& text, float x, float y, float size, engine::Color c, bool centred = false) {
        if (!_font) {
            return;  // no font on this machine: the chart goes without its labels
        }
        if (centred) {
            x -= _font->LineWidth(text, size) / 2;
        }
        // The font appends textured quads to a temporary list, which then takes the same path as
        // plain rectangles.
        engine::DrawList2D list;
        _font->AppendLine(text, {x, y}, size, c, list, std::nullopt);
        for (const engine::Quad2D& quad : list.Quads()) {
            Draw(quad);
        }
    }

    void LoadFont() {
        std::ifstream in(FontPath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        // The error text is dropped on purpose: a null _font is the signal that Text checks for.
        _font = engine::Font::Load(bytes, error);
    }

    bool Save(const std::string& path) const {
        // The last argument is the row stride in bytes; rows are packed without padding. stb
        // returns 0 on failure.
        return stbi_write_png(path.c_str(), Width, Height, 4, _pixels.data(), Width * 4) != 0;
    }

private:
    // Blends a quad in: flat colour, or the colour times the texture's texel (nearest).
    void Draw(const engine::Quad2D& quad) {
        const engine::PixelRect& r = quad.rect;
        // Clipping to the canvas keeps the pixel index in range. Edges round outwards without
        // partial coverage: x = 10.4 with width 2 paints columns 10, 11 and 12.
        const int x0 = std::max(0, static_cast<int>(std::floor(r.x)));
        const int y0 = std::max(0, static_cast<int>(std::floor(r.y)));
        const int x1 = std::min(Width, static_cast<int>(std::ceil(r.x + r.width)));
        const int y1 = std::min(Height, static_cast<int>(std::ceil(r.y + r.height)));
        const engine::Texture* texture = quad.texture.get();
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                float alpha = quad.color.a;
                // The size test guards the divisions below. Sampling happens at the pixel centre,
                // hence the + 0.5.
                if (texture != nullptr && r.width > 0 && r.height > 0) {
                    const float u = quad.uvMin.x + (x + 0.5f - r.x) / r.width * (quad.uvMax.x - quad.uvMin.x);
                    // v grows upwards; the texture rows run from the top.
                    const float v =
                        quad.uvMin.y + (y + 0.5f - r.y) / r.height * (quad.uvMax.y - quad.uvMin.y);
                    // The clamp matters at the edge: u = 1 would give a column equal to the
                    // texture's width, one past the last.
                    const int tx =
                        std::clamp(static_cast<int>(u * texture->Width()), 0, texture->Width() - 1);
                    const int ty =
                        std::clamp(static_cast<int>((1 - v) * texture->Height()), 0, texture->Height() - 1);
                    // Offset 3 is the texel's alpha byte. The texture's own colour is not read, so
                    // a glyph takes the quad's colour.
                    alpha *=
                        texture->Pixels()[(static_cast<std::size_t>(ty) * texture->Width() + tx) * 4 + 3] /
                        255.0f;
                }
                // Flips the row: y = 0 lands in row 599, the last one stored.
                std::uint8_t* p = &_pixels[(static_cast<std::size_t>(Height - 1 - y) * Width + x) * 4];
                const float rgb[] = {quad.color.r, quad.color.g, quad.color.b};
                for (int k = 0; k < 3; ++k) {
                    // Blends source over destination; half-transparent black on white gives 127.5,
                    // rounded to 128. Colour and alpha must lie in 0 to 1 for the result to fit a
                    // byte.
                    p[k] = static_cast<std::uint8_t>(std::lround(p[k] * (1 - alpha) + 255 * rgb[k] * alpha));
                }
            }
        }
    }

    std::vector<std::uint8_t> _pixels;
    std::shared_ptr<engine::Font> _font;
};

std::string Percent(double value) {
    return std::to_string(static_cast<int>(std::lround(value * 100))) + "%";
}

}  // namespace

bool WriteBalanceChart(const std::string& path, const std::vector<BalanceRow>& rows, std::string& error) {
    Canvas canvas;
    canvas.LoadFont();
    const engine::Color ink(0.15f, 0.15f, 0.2f, 1);
    const engine::Color grid(0.85f, 0.86f, 0.9f, 1);
    const engine::Color bar(0.25f, 0.55f, 0.9f, 1);
    const engine::Color dot(0.95f, 0.45f, 0.15f, 1);
    const float left = 80;
    const float right = Width - 80;
    const float bottom = 90;
    const float top = Height - 70;
    // The time axis spans at least 60 seconds, which also keeps the divisor in timeY above zero.
    double longest = 60;
    for (const BalanceRow& row : rows) {
        longest = std::max(longest, row.p90Seconds);
    }
    // Rounds up to a multiple of 30: a slowest 90th percentile of 75 s gives an axis of 90 s.
    longest = std::ceil(longest / 30) * 30;
    canvas.Text("Win rate (bars) and median race time (dots, 90th percentile line) per level", Width / 2.0f,
                Height - 40, 22, ink, true);
    for (int tick = 0; tick <= 4; ++tick) {
        const float y = bottom + (top - bottom) * static_cast<float>(tick) / 4;
        canvas.Fill(left, y, right - left, 1, grid);
        canvas.Text(Percent(tick / 4.0), left - 30, y - 6, 16, bar, true);
        canvas.Text(std::to_string(static_cast<int>(longest * tick / 4)) + " s", right + 8, y - 6, 16, dot);
    }
    // The plot is 1040 pixels wide, so five levels get 208 each. No rows gives 0 instead of a
    // division by zero.
    const float slot = rows.empty() ? 0 : (right - left) / static_cast<float>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BalanceRow& row = rows[i];
        const float x = left + slot * static_cast<float>(i);
        const float height = static_cast<float>(row.WinRate()) * (top - bottom);
        canvas.Fill(x + slot * 0.2f, bottom, slot * 0.6f, height, bar);
        // Maps seconds to a height in the plot: on a 90 s axis, 45 s falls halfway up, at y = 310.
        const auto timeY = [&](double seconds) {
            return bottom + static_cast<float>(seconds / longest) * (top - bottom);
        };
        const float centre = x + slot / 2;
        const float median = timeY(row.medianSeconds);
        const float p90 = timeY(row.p90Seconds);
        // The line goes first so that the dot covers its lower end.
        canvas.Fill(centre - 1, median, 2, std::max(0.0f, p90 - median), dot);
        canvas.Fill(centre - 6, median - 6, 12, 12, dot);
        canvas.Text(std::to_string(row.level / 5 + 1) + "-" + std::to_string(row.level % 5 + 1), centre,
                    bottom - 24, 16, ink, true);
        // Starts a new world group at the first row and wherever level / 5 changes, as from level
        // 4 to 5. Rows must therefore come in level order, or a world would be captioned more than
        // once.
        if (i == 0 || rows[i - 1].level / 5 != row.level / 5) {
            canvas.Fill(x, bottom - 60, 1, top - bottom + 60, ink);
            canvas.Text("World " + std::to_string(row.level / 5 + 1), x + 8, bottom - 56, 18, ink);
        }
    }
    // Drawn after the bars so that the axis stays visible over their feet.
    canvas.Fill(left, bottom, right - left, 2, ink);
    if (!canvas.Save(path)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
