#include "game/common/TwoValueVaribals.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Decimal-point positions outside this window print in E notation ("1E+09", "1E-05").
constexpr int MaxPlainDigitPosition = 9;
constexpr int MinPlainDigitPosition = -3;

/// The shortest round-trip digits of a finite, non-zero |value| and the position of the decimal point
/// relative to the first digit (1.5 → "15", 1; 0.01 → "1", -1).
struct Decimal {
    std::string digits;
    int pointPosition = 0;
};

Decimal ToDecimal(float magnitude) {
    // The fewest significant digits that read back as the same float; nine always do. (Written
    // with printf, as every target's standard library has it for floats.)
    std::array<char, 32> buffer{};
    int length = 0;
    for (int precision = 0; precision <= 8; ++precision) {
        length =
            std::snprintf(buffer.data(), buffer.size(), "%.*e", precision, static_cast<double>(magnitude));
        if (std::strtof(buffer.data(), nullptr) == magnitude) {
            break;
        }
    }
    const char* end = buffer.data() + length;
    std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t e = text.find('e');
    Decimal decimal;
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            decimal.digits += c;
        }
    }
    decimal.pointPosition = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    return decimal;
}

std::string Plain(const Decimal& d) {
    if (d.pointPosition <= 0) {
        return "0." + std::string(static_cast<std::size_t>(-d.pointPosition), '0') + d.digits;
    }
    const auto point = static_cast<std::size_t>(d.pointPosition);
    if (point >= d.digits.size()) {
        return d.digits + std::string(point - d.digits.size(), '0');
    }
    return d.digits.substr(0, point) + "." + d.digits.substr(point);
}

std::string Scientific(const Decimal& d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) {
        text += "." + d.digits.substr(1);
    }
    const int exponent = d.pointPosition - 1;
    const std::string magnitude = std::to_string(std::abs(exponent));
    return text + (exponent < 0 ? "E-" : "E+") + (magnitude.size() < 2 ? "0" : "") + magnitude;
}

std::string FormatFloat(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) {
        return sign + "Infinity";
    }
    if (value == 0.0f) {
        return sign + "0";
    }
    const Decimal decimal = ToDecimal(std::fabs(value));
    const bool plain =
        decimal.pointPosition <= MaxPlainDigitPosition && decimal.pointPosition >= MinPlainDigitPosition;
    return sign + (plain ? Plain(decimal) : Scientific(decimal));
}

}  // namespace

std::string TwoValueVaribals::ToString() const {
    return "(" + FormatFloat(_x) + ", " + FormatFloat(_y) + ")";
}
