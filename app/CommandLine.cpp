#include "CommandLine.h"

#include <charconv>
#include <functional>
#include <map>

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParseSeconds(const std::string& text, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && out >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options options;
    using Setter = std::function<bool(const std::string&)>;
    const std::map<std::string, bool*> flags = {{"--headless", &options.headless},
                                                {"--check-content", &options.checkContent},
                                                {"--help", &options.help},
                                                {"--version", &options.version},
                                                {"--no-analytics", &options.noAnalytics},
                                                {"--autoplay", &options.autoplay}};
    const std::map<std::string, Setter> valued = {
        {"--data-dir",
         [&](const std::string& v) {
             options.dataDir = v;
             return !v.empty();
         }},
        {"--content",
         [&](const std::string& v) {
             options.contentDir = v;
             return !v.empty();
         }},
        {"--scene",
         [&](const std::string& v) {
             options.scene = v;
             return !v.empty();
         }},
        {"--level",
         [&](const std::string& v) {
             int n = 0;
             options.level = n;
             return ParseNumber(v, *options.level) && *options.level >= 0;
         }},
        {"--frames",
         [&](const std::string& v) {
             long long n = 0;
             options.frames = n;
             return ParseNumber(v, *options.frames) && *options.frames >= 0;
         }},
        {"--seconds",
         [&](const std::string& v) {
             double s = 0;
             options.seconds = s;
             return ParseSeconds(v, *options.seconds);
         }},
        {"--analytics-url",
         [&](const std::string& v) {
             options.analyticsUrl = v;
             return v.starts_with("http://") || v.starts_with("https://");
         }},
        {"--report",
         [&](const std::string& v) {
             options.report = v;
             return !v.empty();
         }},
        {"--frame-stats",
         [&](const std::string& v) {
             options.frameStats = v;
             return !v.empty();
         }},
        {"--screenshot",
         [&](const std::string& v) {
             options.screenshot = v;
             return !v.empty();
         }},
        {"--seed",
         [&](const std::string& v) {
             std::uint64_t s = 0;
             options.seed = s;
             return ParseNumber(v, *options.seed);
         }},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const auto flag = flags.find(arg); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        const auto setter = valued.find(arg);
        if (setter == valued.end()) {
            error = "unknown option '" + arg + "' (see --help)";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = "option " + arg + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (!setter->second(value)) {
            error = "bad value '" + value + "' for " + arg;
            return std::nullopt;
        }
    }
    return options;
}

std::string UsageText() {
    return "usage: knockabout [options]\n"
           "  --headless          run without a window (also when no display exists)\n"
           "  --data-dir DIR      where saved progress and logs live (default $XDG_DATA_HOME/knockabout)\n"
           "  --content DIR       the content folder (default: the installed one, or the source tree's)\n"
           "  --level N           start at level N (0 is the first); the choice is remembered\n"
           "  --scene FILE        run one scene (a demo) instead of the boot sequence\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of game time\n"
           "  --seed N            seed the shared random generator\n"
           "  --screenshot FILE   save the last frame as a PNG (needs a window and --frames or --seconds)\n"
           "  --analytics-url URL send the session pings to URL (http or https) instead of the configured "
           "one\n"
           "  --no-analytics      send no session pings\n"
           "  --autoplay          the game plays itself: start, steer, jump, end screens; one line per race\n"
           "  --report FILE       with --autoplay: write the finished races to FILE as JSON\n"
           "  --frame-stats FILE  write every frame's time per phase and a summary (p50, p99, max) to "
           "FILE\n"
           "  --check-content     validate every file under the content folder and exit\n"
           "  --help              show this text\n"
           "  --version           show the version\n";
}
