#pragma once

#include <cstdint>

/// How well the autoplay driver plays, from 0 (steers late and loosely, blind to hazards) to 1
/// (reacts at once, looks far ahead, steers exactly, dodges what can be dodged), and the driver's
/// own random source, so that the same seed and skill give the same race.
class DriverSkill {
public:
    static constexpr float Default = 0.8f;

    /// `skill` is clamped to 0..1; `seed` is the run's seed.
    DriverSkill(float skill, std::uint64_t seed);

    float Skill() const { return _skill; }
    /// Seconds between seeing the course and the stick following what was seen.
    double ReactionSeconds() const;
    /// Metres ahead within which hazards and racers are watched.
    float LookAhead() const;
    /// Largest slow wander of the stick off the wanted heading, degrees.
    float SteerErrorDegrees() const;
    /// Chance that, in one glance, the driver notices moving hazards and racers at all.
    float Attention() const;
    /// Largest error of the jump's take-off point, metres (early or late).
    float JumpErrorMetres() const;

    /// What a draw is for: each has a sequence of its own, so that the order in which a frame
    /// clock brings the glances, the wander and the jumps due does not change what each one draws.
    enum class Draw { Glance, Wander, Jump };
    static constexpr int DrawKinds = 3;

    /// A uniform draw in [0, 1) from the driver's own generator for `kind`.
    float Next(Draw kind);

private:
    float _skill;
    std::uint64_t _state[DrawKinds];
};
