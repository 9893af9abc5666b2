/*
 * Implements the parts of Color that need not be inline: clamped interpolation, hex parsing and
 * printing.
 */
#include "engine/math/Color.h"

#include <ostream>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

/// Value of one hex digit, or -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

Color Color::Lerp(Color from, Color to, float t) {
    return LerpUnclamped(from, to, Mathf::Clamp01(t));
}

bool Color::TryParseHex(std::string_view text, Color& out) {
    if (text.empty() || text.front() != '#') {
        return false;
    }
    const std::string_view digits = text.substr(1);
    if (digits.size() != 6 && digits.size() != 8) {
        return false;
    }
    // Alpha starts at 1, so six digits leave the colour opaque.
    float channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = HexDigit(digits[i]);
        const int low = HexDigit(digits[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // Each digit pair fills one channel: in "#FF8000" the pair 80 is 8 * 16 + 0 = 128, giving
        // about 0.502 for green.
        channels[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    // Assigned only once every digit has passed, so a bad digit late in the text cannot leave out
    // half written.
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace engine
