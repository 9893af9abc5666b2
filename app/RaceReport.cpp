#include "RaceReport.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/FileReplace.h"
#include "game/race/RunnerPlace.h"

namespace {

// Hundredths of a second, the precision of the line; the report holds the same figure.
double Rounded(double seconds) {
    return std::round(seconds * 100) / 100;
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

RaceReport::RaceReport(std::string path) : _path(std::move(path)) {}

bool RaceReport::Add(const RaceRecord& race, std::string& error) {
    _races.push_back(race);
    return Save(error);
}

std::string RaceReport::ToJson(const std::vector<RaceRecord>& races) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RaceRecord& race : races) {
        list.push_back(
            {{"level", race.level ? nlohmann::ordered_json(*race.level) : nlohmann::ordered_json()},
             {"scene", race.scene},
             {"result", race.won ? "win" : "lose"},
             {"place", race.place ? nlohmann::ordered_json(*race.place) : nlohmann::ordered_json()},
             {"time", Rounded(race.seconds)},
             {"coins", race.coins}});
    }
    return list.dump(2) + "\n";
}

bool RaceReport::Save(std::string& error) const {
    if (_path.empty()) {
        return true;
    }
    error = engine::ReplaceFile(_path, ToJson(_races));
    return error.empty();
}
