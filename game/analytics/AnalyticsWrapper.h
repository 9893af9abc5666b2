#pragma once

#include <utility>

/// The game's single facade to the two analytics SDKs: each call sends one app event to the
/// social-network SDK (only once it is initialised) and one event to the game-analytics SDK.
/// Level list positions map to world (position / 5 + 1) and level (position % 5 + 1). The start of
/// a level makes its end events ahead, so that the end of a race (a win, or a fall off the course)
/// sends them without allocating.
class AnalyticsWrapper {
public:
    /// `levelLoaderIndex`: 0-based position in the level list.
    static void TrackLevelStarted(int levelLoaderIndex);
    static void TrackLevelCompleted(int levelLoaderIndex);
    static void TrackLevelFailed(int levelLoaderIndex);
    static void TrackLevelStarted(int worldIndex, int levelIndex);
    static void TrackLevelCompleted(int worldIndex, int levelIndex);
    static void TrackLevelFailed(int worldIndex, int levelIndex);
    /// Coins earned (the end-of-level reward), a whole number of coins.
    static void TrackIncome(int amount);
    /// Coins spent in the shop.
    static void TrackSpending(int amount);

private:
    /// (world, level) of a level list position.
    static std::pair<int, int> GetWorldAndLevel(int levelLoaderIndex);
};
