#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RaceReport.h"

/// What a balance run plays: each chosen level once per seed, headless, with the autoplay driver,
/// each race in a worker process of its own.
struct BalanceSettings {
    /// Indices in the level list, in play order.
    std::vector<int> levels;
    /// The level list's scene names, by index (for the table).
    std::vector<std::string> sceneNames;
    int seeds = 20;
    float skill = 0.8f;
    /// Where balance.json, balance.png and the workers' folders go.
    std::string out = "balance";
    /// Workers at a time.
    int jobs = 1;
    /// Game seconds a race may last before it counts as failed.
    double raceLimit = 120;
    /// Wall seconds a worker may run before it is killed and its race counts as failed.
    double workerTimeout = 600;
    /// The worker program and its first arguments (the game itself, normally).
    std::vector<std::string> worker;
    /// Arguments every worker gets besides its race (e.g. --content DIR).
    std::vector<std::string> workerArguments;
};

/// One race of a balance run.
struct BalanceRace {
    int level = 0;
    std::uint64_t seed = 0;
    /// The worker crashed, hung, or decided no race; `failure` says which.
    bool failed = false;
    std::string failure;
    RaceRecord record;
};

/// The figures of one level.
struct BalanceRow {
    int level = 0;
    std::string scene;
    int races = 0;
    int failed = 0;
    int wins = 0;
    /// Races that ended in each place, 1st first (index 0).
    std::vector<int> places;
    double medianSeconds = 0;
    double p90Seconds = 0;
    double knockdownsPerRace = 0;
    double fallsPerRace = 0;
    /// The course element where most lost races were lost, and in how many.
    std::string lostAt;
    int lostAtCount = 0;
    int losses = 0;

    double WinRate() const { return races - failed > 0 ? static_cast<double>(wins) / (races - failed) : 0; }
};

/// Plays every race of `settings`, `settings.jobs` workers at a time; `progress(done, total)` is
/// called after each race. Races come back in level, then seed order.
std::vector<BalanceRace> PlayBalanceRaces(const BalanceSettings& settings,
                                          const std::function<void(int, int)>& progress);

/// One row per level of `levels`, in that order.
std::vector<BalanceRow> SummariseBalance(const std::vector<BalanceRace>& races,
                                         const std::vector<int>& levels,
                                         const std::vector<std::string>& sceneNames);

/// The table a designer reads: one line per level.
std::string BalanceTable(const std::vector<BalanceRow>& rows);

/// balance.json: the settings, the rows and every race (failed ones with their seed and reason).
std::string BalanceJson(const BalanceSettings& settings, const std::vector<BalanceRow>& rows,
                        const std::vector<BalanceRace>& races);

/// "Level W-L" of the level at `index` in worlds of five.
std::string LevelCaption(int index);
