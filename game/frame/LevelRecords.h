#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Reflection.h"

namespace Rework {

/// The race times (seconds, start to finish) a win must beat for the second and the third star.
struct StarTime {
    float twoStars = 0;
    float threeStars = 0;

    static void Reflect(engine::TypeBuilder<StarTime>& type);
};

/// Star times per level, in level-list order: the data asset "Resources/StarTimes.asset.json",
/// set from the balance report's race times (a good driver's win earns two stars, an excellent
/// one three).
class StarTimes : public engine::Asset {
public:
    static constexpr const char* AssetName = "StarTimes";

    /// The resource; null (with a logged warning) when it is missing or of another type.
    static std::shared_ptr<const StarTimes> Get();

    /// The times of level `index`; null for a level without times.
    const StarTime* For(int index) const;
    /// Stars for a win of level `index` in `seconds`: 1, 2 at or under its two-star time, 3 at or
    /// under its three-star time. A level without times earns 1.
    int StarsFor(int index, float seconds) const;

    std::vector<StarTime> levels;

    static void Reflect(engine::TypeBuilder<StarTimes>& type);
};

/// What the player achieved on each level, kept in the preference store under the level's
/// index: the best winning time in milliseconds and the most stars earned. Values read back out of
/// range (a damaged store) count as no record.
class LevelRecords {
public:
    static constexpr const char* BestTimePrefix = "level_best_ms_";
    static constexpr const char* StarsPrefix = "level_stars_";
    static constexpr int MaxStars = 3;

    /// The best winning time of level `index` in seconds; none when it was never won.
    static std::optional<float> BestSeconds(int index);
    /// The most stars earned on level `index`, 0 when it was never won.
    static int Stars(int index);

    struct Win {
        float seconds = 0;      ///< this race's time
        int stars = 0;          ///< earned by this race
        bool newBest = false;   ///< this race is the best time now (also the first win)
        float bestSeconds = 0;  ///< the best time after this race
    };
    /// Stores a win of level `index` in `seconds` (game time from the start): the time when it is
    /// the best, the stars when they are more than before.
    static Win RecordWin(int index, float seconds, const StarTimes* times);

    /// Forgets every level's record.
    static void Reset();
};

}  // namespace Rework
