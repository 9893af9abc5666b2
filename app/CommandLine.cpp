/*
 * Turns the argument list into an Options value and holds the help text. Two tables drive the
 * parsing: one maps plain switches to the bool they set, the other maps options with a value to a
 * setter that stores and checks it. One loop walks the arguments, looks each up in the tables and
 * stops at the first bad one with a message. Each option is checked alone; whether a combination
 * makes sense is not decided here.
 */
#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <locale>
#include <map>
#include <sstream>

namespace {

// The end pointer must reach the end of the text, so "12x" fails although from_chars would accept
// its first two characters. Empty text and values too large for T fail through the error code.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Plain decimal, as a player writes it ("12", "0.5", "2."): no sign, exponent, hexadecimal form,
// infinity or NaN. (Checked by hand: not every standard library parses floats with from_chars.)
bool ParseSeconds(const std::string& text, double& out) {
    // Three tests by hand: nothing but digits and points, at least one digit (refuses "." and
    // empty text), and no second point (refuses "1.2.3").
    const std::size_t point = text.find('.');
    const bool digits = text.find_first_not_of("0123456789.") == std::string::npos &&
                        text.find_first_of("0123456789") != std::string::npos &&
                        (point == std::string::npos || text.find('.', point + 1) == std::string::npos);
    if (!digits) {
        return false;
    }
    // The classic locale fixes the decimal point as "."; under a global locale with a decimal
    // comma, "0.5" could otherwise be misread.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> out;
    // The digit test says nothing of size: a number too long for a double sets the fail bit here
    // and is refused.
    return !in.fail() && std::isfinite(out);
}

// Digits only: from_chars alone would take a sign.
template <class T>
bool ParseDecimal(const std::string& text, T& out) {
    // "+5" and "-5" stop at the digit test. ParseNumber still catches overflow, such as 3000000000
    // for a 32-bit int.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
           ParseNumber(text, out);
}

// A level as the player sees it on screen, "W-L" (world and level, each from 1); which level of
// the list that is, the level scenes' captions tell once the content is at hand.
bool ParseLevelLabel(const std::string& text, std::pair<int, int>& shown) {
    // The split is at the first dash, so "2-3" gives 2 and 3. "1-2-3" leaves "2-3" as its second
    // half, which is not all digits, and "-3" leaves an empty first half; both fail. On failure
    // `shown` may be half written.
    const std::size_t dash = text.find('-');
    return dash != std::string::npos && ParseDecimal(text.substr(0, dash), shown.first) &&
           ParseDecimal(text.substr(dash + 1), shown.second) && shown.first >= 1 && shown.second >= 1;
}

// The service root ends with "/"; an address typed without it gets one.
std::string WithTrailingSlash(std::string url) {
    if (!url.ends_with('/')) {
        url += '/';
    }
    return url;
}

}  // namespace

// Options apply from left to right, so a repeated one overwrites its earlier value. Setters may
// store a value before they judge it; that does no harm, because a false result drops the whole
// local Options.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options options;
    using Setter = std::function<bool(const std::string&)>;
    // The pointers and the setters' captures refer to the local `options`, so neither table may
    // outlive this call. A switch can only be turned on, and giving it twice changes nothing.
    const std::map<std::string, bool*> flags = {{"--headless", &options.headless},
                                                {"--check-content", &options.checkContent},
                                                {"--help", &options.help},
                                                {"--version", &options.version},
                                                {"--no-analytics", &options.noAnalytics},
                                                {"--autoplay", &options.autoplay},
                                                {"--balance", &options.balance},
                                                {"--verbose", &options.verbose}};
    // Every setter returns whether its value is acceptable; the loop below turns false into the
    // error message, so setters never touch `error`.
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
             // Both forms are cleared first so that the last --level wins: "--level 2-3 --level 4"
             // leaves only `level`, set to 4.
             options.level.reset();
             options.levelShown.reset();
             if (v.find('-') != std::string::npos) {
                 options.levelShown.emplace();
                 return ParseLevelLabel(v, *options.levelShown);
             }
             // The optional must hold a value before it is dereferenced for ParseDecimal. Zero is
             // valid here, being the first index in the list.
             options.level = 0;
             return ParseDecimal(v, *options.level);
         }},
        {"--frames",
         [&](const std::string& v) {
             // The placeholder gives ParseDecimal a number to write into. A typed 0 is accepted,
             // unlike for --races and --jobs.
             long long n = 0;
             options.frames = n;
             return ParseDecimal(v, *options.frames);
         }},
        {"--seconds",
         [&](const std::string& v) {
             double s = 0;
             options.seconds = s;
             return ParseSeconds(v, *options.seconds);
         }},
        {"--analytics-url",
         [&](const std::string& v) {
             options.analyticsUrl = WithTrailingSlash(v);
             return v.starts_with("http://") || v.starts_with("https://");
         }},
        {"--seeds",
         [&](const std::string& v) { return ParseDecimal(v, options.seeds) && options.seeds > 0; }},
        {"--jobs",
         [&](const std::string& v) {
             // A typed 0 is refused, so after a successful parse `jobs` is either absent or at
             // least 1.
             options.jobs = 0;
             return ParseDecimal(v, *options.jobs) && *options.jobs > 0;
         }},
        {"--race-limit",
         [&](const std::string& v) { return ParseSeconds(v, options.raceLimit) && options.raceLimit > 0; }},
        {"--out",
         [&](const std::string& v) {
             options.out = v;
             return !v.empty();
         }},
        {"--levels",
         [&](const std::string& v) {
             // "2-6" gives 2 and 6, and "4" gives 4 and 4. "2-" fails on its empty second half and
             // "6-2" on the order test. The upper end is not compared with the level count, which
             // is unknown until the content is read; RunBalance does that.
             const std::size_t dash = v.find('-');
             std::pair<int, int> range;
             const bool ok = dash == std::string::npos ? ParseDecimal(v, range.first)
                                                       : ParseDecimal(v.substr(0, dash), range.first) &&
                                                             ParseDecimal(v.substr(dash + 1), range.second);
             if (dash == std::string::npos) {
                 range.second = range.first;
             }
             options.levels = range;
             return ok && range.first >= 1 && range.second >= range.first;
         }},
        {"--races",
         [&](const std::string& v) {
             options.races = 0;
             return ParseDecimal(v, *options.races) && *options.races > 0;
         }},
        {"--skill",
         [&](const std::string& v) {
             // ParseSeconds serves as the general decimal parser. It takes no sign, so the value
             // cannot be negative and only the upper limit of 1 needs a test.
             double s = 0;
             options.skill = 0.0f;
             if (!ParseSeconds(v, s) || s > 1) {
                 return false;
             }
             options.skill = static_cast<float>(s);
             return true;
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
        {"--fps",
         [&](const std::string& v) {
             // Both bounds are allowed, which keeps one frame between a second and a millisecond
             // long.
             options.fps = 0;
             return ParseSeconds(v, *options.fps) && *options.fps >= 1 && *options.fps <= 1000;
         }},
        {"--fps-jitter",
         [&](const std::string& v) {
             // Zero is allowed and means no variation. At the top value of 0.9 a frame lasts
             // between 0.1 and 1.9 times its normal length, so jitter cannot shrink it to nothing.
             options.fpsJitter = 0;
             return ParseSeconds(v, *options.fpsJitter) && *options.fpsJitter <= 0.9;
         }},
        {"--seed",
         [&](const std::string& v) {
             // The whole unsigned 64-bit range is accepted, zero included; anything larger fails
             // as overflow.
             std::uint64_t s = 0;
             options.seed = s;
             return ParseDecimal(v, *options.seed);
         }},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Switches are looked up first and use up one argument. No name stands in both tables, so
        // the order of the two lookups decides nothing.
        if (const auto flag = flags.find(arg); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        const auto setter = valued.find(arg);
        // The whole argument must match a name, so "--seed=5" and stray words without dashes end
        // up here too.
        if (setter == valued.end()) {
            error = "unknown option '" + arg + "' (see --help)";
            return std::nullopt;
        }
        // Tested before the index moves on, so an option that comes last is reported instead of
        // reading past the end.
        if (i + 1 >= args.size()) {
            error = "option " + arg + " needs a value";
            return std::nullopt;
        }
        // The next argument is the value whatever it looks like, so a name may begin with dashes.
        // The increment here and the loop's own together step over the pair.
        const std::string& value = args[++i];
        if (!setter->second(value)) {
            error = "bad value '" + value + "' for " + arg;
            return std::nullopt;
        }
    }
    return options;
}

// The defaults and ranges are written out by hand, so a change to a default in Options or to a
// limit in a setter needs the same edit here. A new option needs its table entry and a line in
// this text.
std::string UsageText() {
    return "usage: knockabout [options]\n"
           "  --headless          run without a window (also when no display exists)\n"
           "  --data-dir DIR      where saved progress and logs live (default $XDG_DATA_HOME/knockabout)\n"
           "  --content DIR       the content folder (default: the installed one, or the source tree's)\n"
           "  --level N|W-L       start at level N (0 is the first) or at the level shown on screen as W-L "
           "(1-1 "
           "is the first); remembered\n"
           "  --scene FILE        run one scene (a demo) instead of the boot sequence: a path in the content "
           "folder or to a file in it\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of game time\n"
           "  --seed N            seed the shared random generator\n"
           "  --screenshot FILE   save the last frame as a PNG (needs a window and --frames or --seconds)\n"
           "  --analytics-url URL send the session pings to URL (http or https; a missing final / is added)\n"
           "  --no-analytics      send no session pings\n"
           "  --autoplay          the game plays itself: start, steer, jump, end screens; one line per race\n"
           "  --report FILE       with --autoplay: write the finished races to FILE as JSON\n"
           "  --races N           with --autoplay: stop once N races are decided\n"
           "  --skill S           with --autoplay or --balance: how well the driver plays, 0 to 1 (default "
           "0.8)\n"
           "  --frame-stats FILE  write every frame's time per phase and a summary (p50, p99, max) to "
           "FILE\n"
           "  --fps F             step a headless or bounded run as a device showing F frames a second "
           "(default 60)\n"
           "  --fps-jitter J      with it, each frame up to J (0 to 0.9) of a frame shorter or longer, "
           "seeded, "
           "and a\n"
           "                      100 ms frame every few seconds\n"
           "  --balance           play levels many times headless with autoplay in worker processes; a "
           "table,\n"
           "                      DIR/balance.json and DIR/balance.png of win rates, places, times, "
           "knock-downs\n"
           "  --seeds N           with --balance: races per level (default 20)\n"
           "  --levels A-B        with --balance: levels A to B (1 is the first; default all)\n"
           "  --out DIR           with --balance: where the report goes (default ./balance)\n"
           "  --jobs N            with --balance: worker processes at a time (default one per core)\n"
           "  --race-limit S      with --balance: game seconds a race may last (default 120)\n"
           "  --check-content     validate every file under the content folder and exit\n"
           "  --verbose           show every log line on the console (the log file in the data folder has "
           "them "
           "all)\n"
           "  --help              show this text\n"
           "  --version           show the version\n";
}
