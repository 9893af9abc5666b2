/*
 * Maps one skill number to the driver's delays, ranges and errors by fixed formulas, and draws
 * repeatable random numbers from separate states.
 */
#include "DriverSkill.h"

#include <algorithm>
#include <cmath>

// A NaN or infinite skill becomes Default before the clamp. Skill enters the seed in thousandths
// (0.8 as 800), so nearby skills can share a start.
DriverSkill::DriverSkill(float skill, std::uint64_t seed)
    : _skill(std::clamp(std::isfinite(skill) ? skill : Default, 0.0f, 1.0f)) {
    const std::uint64_t base =
        seed ^ (static_cast<std::uint64_t>(_skill * 1000.0f + 0.5f) * 0x9E3779B97F4A7C15ull);
    for (int kind = 0; kind < DrawKinds; ++kind) {
        _state[kind] = base + static_cast<std::uint64_t>(kind) * 0xD1B54A32D192ED03ull;
    }
}

double DriverSkill::ReactionSeconds() const {
    return 0.5 - 0.45 * _skill;
}

float DriverSkill::LookAhead() const {
    return 3.0f + 9.0f * _skill;
}

float DriverSkill::SteerErrorDegrees() const {
    return 28.0f * std::pow(1.0f - _skill, 1.5f);
}

float DriverSkill::Attention() const {
    return std::clamp((_skill - 0.15f) / 0.75f, 0.0f, 1.0f);
}

float DriverSkill::JumpErrorMetres() const {
    return 0.9f * (1.0f - _skill);
}

float DriverSkill::Next(Draw kind) {
    // SplitMix64: the same numbers on every platform and standard library.
    std::uint64_t z = (_state[static_cast<int>(kind)] += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 24 bits, which a float holds exactly, so the result cannot round up to 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}
