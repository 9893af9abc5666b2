#pragma once

#include <string>

/// An immutable pair of floats, used as a closed range [X, Y] in designer-set values.
class TwoValueVaribals {
public:
    /// (0, 0); lets the pair be a serialised field that the loader fills in.
    TwoValueVaribals() = default;
    TwoValueVaribals(float x, float y) : _x(x), _y(y) {}

    float X() const { return _x; }
    float Y() const { return _y; }

    /// "(x, y)", each float in its shortest round-trip form ("1.5", "2", "0.1", "1E+20").
    std::string ToString() const;

private:
    float _x = 0.0f;
    float _y = 0.0f;
};
