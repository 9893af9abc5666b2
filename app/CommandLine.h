#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// What the player or a script asked for on the command line.
struct Options {
    bool headless = false;
    bool checkContent = false;
    bool help = false;
    bool version = false;
    std::string dataDir;                            ///< empty: the default data folder
    std::string contentDir;                         ///< empty: the installed or source content folder
    std::string scene;                              ///< run this scene instead of the boot sequence
    std::optional<int> level;                       ///< --level N: an index in the level list
    std::optional<std::pair<int, int>> levelShown;  ///< --level W-L: world and level as shown on screen
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::optional<std::uint64_t> seed;
    std::string screenshot;      ///< save the last frame of a bounded windowed run as this PNG
    std::string analyticsUrl;    ///< empty: the session pings go to the Settings asset's address
    bool noAnalytics = false;    ///< no session pings this run
    bool autoplay = false;       ///< the game plays itself through injected touches
    bool verbose = false;        ///< every log line on the console, not only notices, warnings, errors
    std::string report;          ///< with autoplay: write the finished races to this JSON file
    std::optional<float> skill;  ///< with autoplay: how well the driver plays, 0 to 1
    std::optional<int> races;    ///< with autoplay: stop once this many races are decided
    bool balance = false;        ///< play the levels many times headless and report their balance
    int seeds = 20;              ///< with balance: races per level (seeds 0 to N-1)
    std::optional<std::pair<int, int>> levels;  ///< with balance: first and last level, 1-based
    std::string out = "balance";                ///< with balance: where the report goes
    std::optional<int> jobs;                    ///< with balance: worker processes at a time
    double raceLimit = 120;                     ///< with balance: game seconds a race may last
    std::string frameStats;                     ///< write per-frame times and their summary to this JSON file
    /// A run that steps fixed frames steps them as a device with this display clock would (frames
    /// a second; with `fpsJitter`, a seeded jitter of up to that share of a frame and hitches).
    std::optional<double> fps;
    std::optional<double> fpsJitter;
    /// Without autoplay, the report records the races the player plays (the web page keeps the
    /// report of every run; no command-line option sets it).
    bool reportPlayerRaces = false;
};

/// Parses `args` (without the program name). On a bad argument returns nothing and sets `error`.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

/// The --help text.
std::string UsageText();
