/*
 * Builds changed copies of vectors and converts between world space and the horizontal plane,
 * where the 2D y holds the world z.
 */
#include "game/common/VectorExtensions.h"

namespace VectorExtensions {

engine::Vector3 With(engine::Vector3 vector, std::optional<float> x, std::optional<float> y,
                     std::optional<float> z) {
    // A given zero still replaces: With((1, 2, 3), {}, 0) yields (1, 0, 3).
    return engine::Vector3(x.value_or(vector.x), y.value_or(vector.y), z.value_or(vector.z));
}

engine::Vector2 With(engine::Vector2 vector, std::optional<float> x, std::optional<float> y) {
    return engine::Vector2(x.value_or(vector.x), y.value_or(vector.y));
}

engine::Vector2 ToXZ(engine::Vector3 vector) {
    return engine::Vector2(vector.x, vector.z);
}

engine::Vector3 FromXZ(engine::Vector2 v, float y) {
    return engine::Vector3(v.x, y, v.y);
}

}  // namespace VectorExtensions
