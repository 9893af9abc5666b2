/*
 * Turns race and purchase records into console lines and into the JSON report. RaceReport collects
 * the entries in order, and each Add saves the whole list again through ToJson, so the file is
 * never patched in place. Times and distances are rounded only on output; the stored entries keep
 * full precision. KnockdownsFromJson reads back the list that KnockdownsJson writes, with the
 * rounded figures.
 */
#include "RaceReport.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "engine/core/FileReplace.h"
#include "game/race/RunnerPlace.h"

namespace {

// Hundredths of a second, the precision of the line; the report holds the same figure.
double Rounded(double seconds) {
    // For example, 41.266 becomes 4126.6, rounds to 4127 and gives 41.27.
    return std::round(seconds * 100) / 100;
}

// Tenths of a metre.
double Metres(double metres) {
    return std::round(metres * 10) / 10;
}

}  // namespace

std::string RaceLine(const RaceRecord& race) {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", Rounded(race.seconds));
    return "race: level " + (race.level ? std::to_string(*race.level) : std::string("-")) + " (" +
           race.scene + ") " + (race.won ? "win" : "lose") + ", place " +
           (race.place ? RunnerPlace::Ordinal(*race.place) : std::string("-")) + ", time " + time +
           " s, coins " + std::to_string(race.coins);
}

std::string PurchaseLine(const PurchaseRecord& purchase) {
    return "shop: bought skin " + std::to_string(purchase.skin) + " for " + std::to_string(purchase.price) +
           ", coins " + std::to_string(purchase.coins);
}

nlohmann::ordered_json KnockdownsJson(const std::vector<KnockdownRecord>& knockdowns) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const KnockdownRecord& knock : knockdowns) {
        // The four name-value pairs form one object, appended as a single element; upAt is null
        // when the player never got up.
        list.push_back(
            {{"by", knock.by},
             {"at", Metres(knock.at)},
             {"time", Rounded(knock.seconds)},
             {"upAt", knock.upAt ? nlohmann::ordered_json(Metres(*knock.upAt)) : nlohmann::ordered_json()}});
    }
    return list;
}

std::vector<KnockdownRecord> KnockdownsFromJson(const nlohmann::json& list) {
    std::vector<KnockdownRecord> knockdowns;
    // Anything but an array is read as an empty list; iterating an object directly would walk its
    // values as if they were entries.
    for (const auto& entry : list.is_array() ? list : nlohmann::json::array()) {
        if (!entry.is_object()) {
            continue;
        }
        KnockdownRecord knock;
        if (entry.contains("by") && entry["by"].is_string()) {
            knock.by = entry["by"].get<std::string>();
        }
        const auto number = [&](const char* key) -> std::optional<double> {
            // A value of the wrong type counts as missing, so the null written for upAt comes back
            // as an empty optional.
            return entry.contains(key) && entry[key].is_number() ? std::optional(entry[key].get<double>())
                                                                 : std::nullopt;
        };
        knock.at = number("at").value_or(0);
        knock.seconds = number("time").value_or(0);
        knock.upAt = number("upAt");
        knockdowns.push_back(knock);
    }
    return knockdowns;
}

RaceReport::RaceReport(std::string path) : _path(std::move(path)) {}

bool RaceReport::Add(const Entry& entry, std::string& error) {
    _entries.push_back(entry);
    return Save(error);
}

std::string RaceReport::ToJson(const std::vector<Entry>& entries) {
    using nlohmann::ordered_json;
    const auto json = [](const auto& entry) -> ordered_json {
        // The choice must be made at compile time: the two record types have different fields, so
        // each branch compiles only for its own type.
        if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, PurchaseRecord>) {
            return {{"bought", entry.skin}, {"price", entry.price}, {"coins", entry.coins}};
        } else {
            // Unknown values are written as null instead of being left out, so every race entry
            // has the same keys. A win writes lostAt as null whatever the record holds.
            return {{"level", entry.level ? ordered_json(*entry.level) : ordered_json()},
                    {"scene", entry.scene},
                    {"result", entry.won ? "win" : "lose"},
                    {"place", entry.place ? ordered_json(*entry.place) : ordered_json()},
                    {"time", Rounded(entry.seconds)},
                    {"coins", entry.coins},
                    {"skin", entry.skin ? ordered_json(*entry.skin) : ordered_json()},
                    {"knockdowns", KnockdownsJson(entry.knockdowns)},
                    {"knockdownCount", entry.knockdowns.size()},
                    {"fell", entry.fell},
                    {"lostAt", entry.won ? ordered_json() : ordered_json(entry.lostAt)}};
        }
    };
    ordered_json list = ordered_json::array();
    for (const Entry& entry : entries) {
        list.push_back(std::visit(json, entry));
    }
    return list.dump(2) + "\n";
}

bool RaceReport::Save(std::string& error) const {
    // With no path this succeeds at once and leaves `error` untouched.
    if (_path.empty()) {
        return true;
    }
    // An empty string from ReplaceFile means success, so a good write also clears an older message
    // in `error`.
    error = engine::ReplaceFile(_path, ToJson(_entries));
    return error.empty();
}
