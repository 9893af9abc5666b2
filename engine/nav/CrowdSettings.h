#pragma once

namespace engine {

/// How a navigation mesh's crowd steers its agents around each other. Every frame each walking
/// agent tries candidate velocities against its neighbours and nearby walls and keeps the safest
/// one close to where it wants to go; more candidates and a longer range cost more per agent.
struct CrowdSettings {
    /// Candidate velocities: directions per ring, rings around the preferred velocity, and
    /// refinement passes, each pass sampling a smaller pattern around the best so far.
    /// [Limit: 1..32, 1..4, 1..5]
    int avoidanceDivisions = 7;
    int avoidanceRings = 2;
    int avoidanceDepth = 3;
    /// Other agents (at most the six nearest) and walls within this many of an agent's radii are
    /// avoided. [Limit: > 0]
    float neighbourRange = 12;

    /// The same settings with every value inside its limits (a non-finite range: the default).
    CrowdSettings Clamped() const;

    friend bool operator==(const CrowdSettings&, const CrowdSettings&) = default;
};

}  // namespace engine
