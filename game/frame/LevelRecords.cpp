/*
 * Rates race wins against a table of times per level and keeps the best time and star count of
 * each level in the preference store. RecordWin gets the stars from StarsFor, compares the win
 * with what BestSeconds and Stars read back, and writes only improvements. Times are stored as
 * whole milliseconds and handed out as float seconds. A stored value outside its valid range reads
 * as no record, so the next win replaces it.
 */
#include "game/frame/LevelRecords.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace Rework {

namespace {

// A whole day: longer stored times are damage, not races.
constexpr int LongestMs = 24 * 3600 * 1000;

std::string Key(const char* prefix, int index) {
    return prefix + std::to_string(index);
}

}  // namespace

void StarTime::Reflect(engine::TypeBuilder<StarTime>& type) {
    type.Field("twoStars", &StarTime::twoStars).Field("threeStars", &StarTime::threeStars);
}

void StarTimes::Reflect(engine::TypeBuilder<StarTimes>& type) {
    type.Field("levels", &StarTimes::levels);
}

std::shared_ptr<const StarTimes> StarTimes::Get() {
    const engine::AssetDatabase::LoadResult loaded =
        engine::Engine::Current().Assets().LoadResource(AssetName);
    auto times = std::dynamic_pointer_cast<const StarTimes>(loaded.asset);
    // Null covers both a failed load and an asset of another type; loaded.asset tells the two
    // apart in the message.
    if (!times) {
        engine::Log::Warning(
            std::string("star times unavailable, every win earns one star: ") +
            (loaded.asset ? "the StarTimes resource is not a StarTimes asset" : loaded.error));
    }
    return times;
}

const StarTime* StarTimes::For(int index) const {
    if (index < 0 || index >= static_cast<int>(levels.size())) {
        return nullptr;
    }
    return &levels[static_cast<std::size_t>(index)];
}

int StarTimes::StarsFor(int index, float seconds) const {
    const StarTime* time = For(index);
    if (time == nullptr) {
        return 1;
    }
    // Both limits are inclusive and the stricter one is tested first: with limits of 40 and 30
    // seconds, 30 earns three stars, 35 two and 41 one.
    return seconds <= time->threeStars ? 3 : seconds <= time->twoStars ? 2 : 1;
}

std::optional<float> LevelRecords::BestSeconds(int index) {
    const int ms = engine::Prefs::GetInt(Key(BestTimePrefix, index), 0);
    if (ms <= 0 || ms > LongestMs) {
        return std::nullopt;
    }
    return static_cast<float>(ms) / 1000.0f;
}

int LevelRecords::Stars(int index) {
    const int stars = engine::Prefs::GetInt(Key(StarsPrefix, index), 0);
    return stars >= 1 && stars <= MaxStars ? stars : 0;
}

LevelRecords::Win LevelRecords::RecordWin(int index, float seconds, const StarTimes* times) {
    Win win;
    win.seconds = seconds;
    win.stars = times != nullptr ? times->StarsFor(index, seconds) : 1;
    // The clamp keeps the stored time within what BestSeconds accepts: 0.0004 s rounds to 0 ms,
    // which would read as no record, so 1 is stored.
    const int ms = std::clamp(static_cast<int>(std::lround(seconds * 1000.0f)), 1, LongestMs);
    const std::optional<float> before = BestSeconds(index);
    // Compared in rounded form, so a repeat within the same millisecond is no new best: 61.2344 s
    // after 61.234 s is a tie.
    win.newBest = !before || static_cast<float>(ms) / 1000.0f < *before;
    if (win.newBest) {
        engine::Prefs::SetInt(Key(BestTimePrefix, index), ms);
    }
    win.bestSeconds = win.newBest ? static_cast<float>(ms) / 1000.0f : *before;
    // Judged apart from the time, so a win with fewer stars never lowers the stored count.
    if (win.stars > Stars(index)) {
        engine::Prefs::SetInt(Key(StarsPrefix, index), win.stars);
    }
    return win;
}

void LevelRecords::Reset() {
    engine::Prefs::DeleteKeysStartingWith(BestTimePrefix);
    engine::Prefs::DeleteKeysStartingWith(StarsPrefix);
}

}  // namespace Rework
