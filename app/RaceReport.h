#pragma once

#include <optional>
#include <string>
#include <vector>

/// One finished race as the autoplay driver saw it.
struct RaceRecord {
    /// Index in the level list; empty when the scene ran without the level loader.
    std::optional<int> level;
    /// The level scene's name, e.g. "level1".
    std::string scene;
    bool won = false;
    /// The player's place when the race was decided for him (1-based); empty when never placed.
    std::optional<int> place;
    /// Game seconds from the start press to the player's outcome.
    double seconds = 0;
    /// The stored coin balance after the race.
    int coins = 0;
};

/// "race: level 2 (level3) win, place 1st, time 41.27 s, coins 150".
std::string RaceLine(const RaceRecord& race);

/// The races of one run, kept as a JSON array of {"level", "scene", "result", "place", "time",
/// "coins"} in a file that is replaced whole (temporary file, then rename) after every race, so a
/// run killed at any moment leaves the last complete report.
class RaceReport {
public:
    /// `path` empty: the races are only kept in memory.
    explicit RaceReport(std::string path);

    /// Appends a race and rewrites the file; false with `error` set when the file cannot be written
    /// (the race is kept and the next write tries again).
    bool Add(const RaceRecord& race, std::string& error);
    /// Writes the races so far (at the start of a run: an empty list in place of an older report);
    /// false with `error` set when the file cannot be written.
    bool Save(std::string& error) const;
    const std::vector<RaceRecord>& Races() const { return _races; }

    /// The report text for `races`.
    static std::string ToJson(const std::vector<RaceRecord>& races);

private:
    std::string _path;
    std::vector<RaceRecord> _races;
};
