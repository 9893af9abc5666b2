#pragma once

#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

/// A seedable pseudo-random generator with the draws the game uses. The same seed gives the
/// same sequence on every platform (the mappings from raw bits are our own, not the library's).
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
    void Seed(std::uint64_t seed);

    /// Uniform in [0, 1], both ends included.
    float Value();
    /// Uniform in [min, max], both ends included.
    float Range(float min, float max);
    /// Uniform in [min, max): the upper end is excluded; returns min when max <= min.
    int Range(int min, int max);
    /// Uniform point inside the unit disc (radius <= 1).
    Vector2 InsideUnitCircle();
    /// Uniform point inside the unit ball.
    Vector3 InsideUnitSphere();
    std::uint64_t NextBits();

private:
    std::uint64_t _state[4]{};
};

/// Facade over the current engine's shared generator, for game code.
class Random {
public:
    static void InitState(std::uint64_t seed);
    static float Value();
    static float Range(float min, float max);
    static int Range(int min, int max);
    static Vector2 InsideUnitCircle();
    static Vector3 InsideUnitSphere();
};

}  // namespace engine
