#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine::testing {

/// Componentwise comparison with an explicit tolerance, tighter or looser than operator==.
inline ::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance) {
    const Vector3 d = actual - expected;
    if (std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

/// Same rotation: the two quaternions move each basis vector to within tolerance of the same place.
inline ::testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected,
                                               float tolerance = 1e-4f) {
    for (const Vector3 axis : {Vector3::Right(), Vector3::Up(), Vector3::Forward()}) {
        if (!Near(actual * axis, expected * axis, tolerance)) {
            return ::testing::AssertionFailure() << actual << " and " << expected << " move " << axis
                                                 << " to " << actual * axis << " and " << expected * axis;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace engine::testing
