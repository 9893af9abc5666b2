/*
 * Implements a seeded generator and the draws built on it, all of which take their bits from
 * NextBits. Seed fills the four state words, and each draw advances them. The Random facade
 * forwards to the current engine's one generator, so its callers share a single sequence.
 */
#include "engine/core/Random.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Advances `x` through the reference, so successive calls in Seed give different words.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// `k` must lie in 1..63, since a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
    // The state must not be all zero, or NextBits would return 0 forever. SplitMix maps distinct
    // counters to distinct words, so at most one of the four can be zero.
    for (auto& word : _state) {
        word = SplitMix(seed);
    }
}

// xoshiro256** — small, fast and well distributed.
std::uint64_t RandomGenerator::NextBits() {
    const std::uint64_t result = Rotl(_state[1] * 5, 7) * 9;
    const std::uint64_t t = _state[1] << 17;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = Rotl(_state[3], 45);
    return result;
}

float RandomGenerator::Value() {
    // 24 random bits mapped onto [0, 1] with both ends reachable.
    const auto bits = static_cast<std::uint32_t>(NextBits() >> 40);
    // The largest draw, 16777215, is divided by itself and gives exactly 1.
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

float RandomGenerator::Range(float min, float max) {
    const float t = Value();
    // Returns `max` itself at the top, as the formula could miss it by rounding.
    return t >= 1.0f ? max : min + (max - min) * t;
}

int RandomGenerator::Range(int min, int max) {
    // An empty range returns without drawing, so the sequence does not advance.
    if (max <= min) {
        return min;
    }
    // Widened before subtracting, because the span from INT_MIN to INT_MAX does not fit an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps the draw unbiased for spans that do not divide 2^64.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t bits = NextBits();
    // With span 10 the limit ends in ...610, so the six highest values are redrawn and each
    // remainder stays equally likely.
    while (bits >= limit) {
        bits = NextBits();
    }
    return static_cast<int>(min + static_cast<std::int64_t>(bits % span));
}

// Draws from the enclosing square until a point falls in the disc: (0.9, 0.9) has squared length
// 1.62 and is redrawn. The number of draws used therefore varies.
Vector2 RandomGenerator::InsideUnitCircle() {
    for (;;) {
        Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.SqrMagnitude() <= 1.0f) {
            return p;
        }
    }
}

Vector3 RandomGenerator::InsideUnitSphere() {
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.SqrMagnitude() <= 1.0f) {
            return p;
        }
    }
}

void Random::InitState(std::uint64_t seed) {
    Engine::Current().GetRandom().Seed(seed);
}
float Random::Value() {
    return Engine::Current().GetRandom().Value();
}
float Random::Range(float min, float max) {
    return Engine::Current().GetRandom().Range(min, max);
}
int Random::Range(int min, int max) {
    return Engine::Current().GetRandom().Range(min, max);
}
Vector2 Random::InsideUnitCircle() {
    return Engine::Current().GetRandom().InsideUnitCircle();
}
Vector3 Random::InsideUnitSphere() {
    return Engine::Current().GetRandom().InsideUnitSphere();
}

}  // namespace engine
