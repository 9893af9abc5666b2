#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

/// One knock-down of the player: what threw him, where he went down and where he got up again.
struct KnockdownRecord {
    /// The course element to blame, named as a lost race names it ("Sweeper at 161 m").
    std::string by;
    /// Metres along the course where the player went down.
    double at = 0;
    /// Game seconds from the start press to the knock-down.
    double seconds = 0;
    /// Metres along the course where the player stood up; empty when he never did (the race
    /// ended while he lay, or he fell off the course).
    std::optional<double> upAt;
};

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
    /// The skin the player's model showed; empty when the level has no skinned player.
    std::optional<int> skin;
    /// Every time the player was knocked over, in order.
    std::vector<KnockdownRecord> knockdowns;
    /// Whether the race ended with the player falling off the course.
    bool fell = false;
    /// For a lost race, the course element where it was lost ("Sweeper at 87 m"), or "outrun"
    /// when the player was simply slower; empty for a win.
    std::string lostAt;
};

/// One skin the autoplay driver bought in the shop.
struct PurchaseRecord {
    int skin = 0;
    /// Coins paid.
    int price = 0;
    /// The stored coin balance after the purchase.
    int coins = 0;
};

/// "race: level 2 (level3) win, place 1st, time 41.27 s, coins 150".
std::string RaceLine(const RaceRecord& race);

/// "shop: bought skin 3 for 200, coins 25".
std::string PurchaseLine(const PurchaseRecord& purchase);

/// The knock-downs as the report lists them: [{"by", "at", "time", "upAt"}].
nlohmann::ordered_json KnockdownsJson(const std::vector<KnockdownRecord>& knockdowns);
/// The knock-downs of a report's list; entries that are not objects are skipped, missing values
/// read as zero (or no get-up).
std::vector<KnockdownRecord> KnockdownsFromJson(const nlohmann::json& list);

/// The races and purchases of one run in the order they happened, kept as a JSON array of race
/// entries {"level", "scene", "result", "place", "time", "coins", "skin", "knockdowns",
/// "knockdownCount", "fell", "lostAt"} and purchase entries {"bought", "price", "coins"} in a file that is
/// replaced whole (temporary file, then rename) after every entry, so a run killed at any moment leaves the
/// last complete report.
class RaceReport {
public:
    using Entry = std::variant<RaceRecord, PurchaseRecord>;

    /// `path` empty: the entries are only kept in memory.
    explicit RaceReport(std::string path);

    /// Appends an entry and rewrites the file; false with `error` set when the file cannot be
    /// written (the entry is kept and the next write tries again).
    bool Add(const Entry& entry, std::string& error);
    /// Writes the entries so far (at the start of a run: an empty list in place of an older
    /// report); false with `error` set when the file cannot be written.
    bool Save(std::string& error) const;
    const std::vector<Entry>& Entries() const { return _entries; }

    /// The report text for `entries`.
    static std::string ToJson(const std::vector<Entry>& entries);

private:
    std::string _path;
    std::vector<Entry> _entries;
};
