/*
 * Runs a whole balance session from parsed options to exit code. The level list in the content
 * folder gives the scene names, the options fill one BalanceSettings, and the races played from it
 * are summarised into rows. Those rows feed the printed table, the JSON and the chart alike, so
 * the three agree. The exit code is 2 for a level range beyond the list, 1 when content or output
 * cannot be read or written, and 0 otherwise.
 */
#include "BalanceCommand.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "Balance.h"
#include "BalanceChart.h"
#include "DriverSkill.h"
#include "Game.h"
#include "engine/core/FileReplace.h"

namespace fs = std::filesystem;

namespace {

/// The scene names of the level list in `contentDir`, by index; empty with `error` when unreadable.
std::vector<std::string> LevelScenes(const std::string& contentDir, std::string& error) {
    std::ifstream in(fs::path(contentDir) / "levels.asset.json");
    // Exceptions are off, so malformed JSON gives a discarded value. That is no object, so it
    // takes the same error path as a file that did not open.
    const nlohmann::json asset = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    std::vector<std::string> names;
    const nlohmann::json* levels = asset.is_object() && asset.contains("fields") &&
                                           asset["fields"].is_object() && asset["fields"].contains("_levels")
                                       ? &asset["fields"]["_levels"]
                                       : nullptr;
    if (levels == nullptr || !levels->is_array()) {
        error = "cannot read the level list in " + contentDir;
        return names;
    }
    for (const auto& level : *levels) {
        // An entry that is not a string still takes its place with an empty name, because a name's
        // position is its level index.
        const std::string path = level.is_string() ? level.get<std::string>() : std::string();
        std::string name = fs::path(path).filename().string();
        // "Scenes/Arena.scene.json" becomes "Arena"; a name without that ending stays whole.
        if (const std::size_t dot = name.find(".scene.json"); dot != std::string::npos) {
            name.resize(dot);
        }
        names.push_back(name);
    }
    return names;
}

/// A bar on the terminal that the next line overwrites; nothing when stderr is not a terminal.
void ShowProgress(int done, int total) {
    if (isatty(STDERR_FILENO) == 0) {
        return;
    }
    constexpr int Width = 40;
    // The division rounds down, so 10 of 30 races fill 13 of 40 cells and the bar is full only at
    // the end. A total of zero draws it full instead of dividing by zero.
    const int filled = total > 0 ? done * Width / total : Width;
    std::cerr << "\r[" << std::string(filled, '#') << std::string(Width - filled, '.') << "] " << done << "/"
              << total << " races" << (done == total ? "\n" : "") << std::flush;
}

}  // namespace

int RunBalance(const Options& options) {
    std::string error;
    BalanceSettings settings;
    settings.sceneNames = LevelScenes(ContentDir(options), error);
    if (settings.sceneNames.empty()) {
        std::cerr << "knockabout: " << (error.empty() ? "the level list is empty" : error) << '\n';
        return 1;
    }
    const int count = static_cast<int>(settings.sceneNames.size());
    // The range is 1-based and includes both ends. ParseCommandLine has already refused a start
    // below 1 or a reversed range, so only the upper end is tested here.
    const auto [first, last] = options.levels.value_or(std::pair<int, int>(1, count));
    if (last > count) {
        std::cerr << "knockabout: --levels " << first << "-" << last << ": there are " << count
                  << " levels\n";
        return 2;
    }
    // The settings hold list indices: levels 3 to 5 become 2, 3 and 4.
    for (int level = first; level <= last; ++level) {
        settings.levels.push_back(level - 1);
    }
    settings.seeds = options.seeds;
    settings.skill = options.skill.value_or(DriverSkill::Default);
    settings.out = options.out;
    // hardware_concurrency may return 0 when the core count is unknown, hence the floor of one
    // worker.
    settings.jobs =
        options.jobs.value_or(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    settings.raceLimit = options.raceLimit;
    // Five wall seconds per game second, but at least two minutes: a limit of 120 allows 600,
    // while a limit of 10 would give 50 and is raised to 120.
    settings.workerTimeout = std::max(120.0, options.raceLimit * 5);
    settings.worker = {fs::read_symlink("/proc/self/exe").string()};
    if (!options.contentDir.empty()) {
        settings.workerArguments = {"--content", options.contentDir};
    }
    // Every worker steps its race on the same device clock (its jitter seeded by the race's seed).
    if (options.fps) {
        settings.workerArguments.insert(settings.workerArguments.end(),
                                        {"--fps", std::to_string(*options.fps)});
    }
    if (options.fpsJitter) {
        settings.workerArguments.insert(settings.workerArguments.end(),
                                        {"--fps-jitter", std::to_string(*options.fpsJitter)});
    }
    // Made before the first race, so that a bad output path ends the command at once and not after
    // a long run.
    std::error_code ec;
    fs::create_directories(settings.out, ec);
    if (ec) {
        std::cerr << "knockabout: cannot create " << settings.out << " (" << ec.message() << ")\n";
        return 1;
    }
    const std::vector<BalanceRace> races = PlayBalanceRaces(settings, ShowProgress);
    const std::vector<BalanceRow> rows = SummariseBalance(races, settings.levels, settings.sceneNames);
    std::cout << BalanceTable(rows);
    // Failed races are listed but leave the exit code alone. The level is printed 1-based, as
    // --levels takes it.
    for (const BalanceRace& race : races) {
        if (race.failed) {
            std::cout << "failed: level " << race.level + 1 << " seed " << race.seed << ": " << race.failure
                      << '\n';
        }
    }
    const std::string json = (fs::path(settings.out) / "balance.json").string();
    const std::string png = (fs::path(settings.out) / "balance.png").string();
    // An empty string means success. The JSON goes first, so it is kept even if the chart then
    // fails.
    if (const std::string problem = engine::ReplaceFile(json, BalanceJson(settings, rows, races));
        !problem.empty()) {
        std::cerr << "knockabout: " << problem << '\n';
        return 1;
    }
    if (!WriteBalanceChart(png, rows, error)) {
        std::cerr << "knockabout: " << error << '\n';
        return 1;
    }
    std::cout << "balance: " << json << ", " << png << '\n';
    return 0;
}
