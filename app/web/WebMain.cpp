// The game in a browser page: the page's address parameters are the command line, and the
// browser's animation frame runs the frames.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Game.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderService.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/StartGame.h"

namespace {

// Where the packaged content sits in the page's file system, and the folder whose name keys the
// saved progress in the browser's storage (logs and the race report live there in memory).
constexpr const char* ContentDir = "/content";
constexpr const char* DataDir = "/knockabout";
constexpr const char* ReportFile = "/knockabout/race-report.json";
constexpr const char* FrameStatsFile = "/knockabout/frame-stats.json";
// A bounded run steps fixed frames as fast as it can for this long (ms) in each animation frame,
// drawing only the last of them (the only one the page shows).
constexpr double BoundedSliceMs = 25;

// The page's address parameters, e.g. "?autoplay&seconds=60&seed=3", as names and values on
// alternate lines (a parameter without a value has an empty one).
// clang-format off
EM_JS(char*, knockabout_page_parameters, (), {
    const lines = [];
    // (No destructuring: the JS minifier of this Emscripten drops it.)
    new URLSearchParams(window.location.search).forEach(function(value, name) {
        lines.push(name.replaceAll("\n", " "), value.replaceAll("\n", " "));
    });
    return allocateUTF8(lines.join("\n"));
});

EM_JS(void, knockabout_page_event, (const char* name, int value), {
    if (typeof Module.onGameEvent === "function") Module.onGameEvent(UTF8ToString(name), value);
});
// clang-format on

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The parameters the page may set, as their command-line options; folders, windows and files are
// the page's own. The analytics address is not among them: anyone can send a link, and the pings
// carry the player's device id.
bool AllowedOnThePage(const std::string& name) {
    static const char* const Allowed[] = {"autoplay", "seconds",    "frames",       "seed",
                                          "level",    "scene",      "no-analytics", "frame-stats",
                                          "fps",      "fps-jitter", "fixed-quality"};
    return std::find_if(std::begin(Allowed), std::end(Allowed), [&](const char* a) { return name == a; }) !=
           std::end(Allowed);
}

struct Page {
    std::unique_ptr<GameSession> session;
    double lastFrameMs = 0;
    // The drawn quality follows the frame times (below the player's setting) unless the page's
    // address asks for the setting as it is (?fixed-quality, for measurements).
    bool autoQuality = true;
};

Page page;

std::optional<Options> PageOptions(std::string& error) {
    char* raw = knockabout_page_parameters();
    const std::vector<std::string> pairs = SplitLines(raw);
    std::free(raw);
    std::vector<std::string> args;
    bool frameStats = false;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const std::string& name = pairs[i];
        const std::string& value = pairs[i + 1];
        if (!AllowedOnThePage(name)) {
            error = "unknown page parameter '" + name + "'";
            return std::nullopt;
        }
        if (name == "frame-stats") {
            frameStats = true;  // a flag here: the file is the page's own
            continue;
        }
        if (name == "fixed-quality") {
            page.autoQuality = false;
            continue;
        }
        args.push_back("--" + name);
        if (!value.empty() || (name != "autoplay" && name != "no-analytics")) {
            args.push_back(value);
        }
    }
    std::optional<Options> options = ParseCommandLine(args, error);
    if (options) {
        options->contentDir = ContentDir;
        options->dataDir = DataDir;
        // The page keeps the report of every run, whoever plays it.
        options->report = ReportFile;
        options->reportPlayerRaces = !options->autoplay;
        if (frameStats) {
            options->frameStats = FrameStatsFile;
        }
    }
    return options;
}

void Announce(const char* name, int value) {
    knockabout_page_event(name, value);
}

// Tells the page each time a level is ready to play (the first one ends the loading screen) and
// each time its race starts.
void AnnounceLevels(engine::Engine& engine) {
    OnEachLevelLoaded(engine, [](LevelLoader& loader) {
        const int level = loader.CurrentLevelIndex();
        Announce("level", level);
        // Each level scene has its own start gate; the page learns when its race begins.
        for (StartGame* gate : engine::Engine::Current().Scenes().FindAll<StartGame>()) {
            gate->Started.Add([level] { Announce("started", level); });
        }
    });
}

// One animation frame of the page.
void OnAnimationFrame() {
    GameSession& session = *page.session;
    const double now = emscripten_get_now();
    if (session.FollowsWallClock()) {
        const double seconds = std::max((now - page.lastFrameMs) / 1000.0, 0.0);  // the engine caps it
        session.Engine()->GetService<engine::RenderService>().ReportFrameTime((now - page.lastFrameMs) /
                                                                              1000.0);
        session.Frame(seconds);
    } else {
        auto& render = session.Engine()->GetService<engine::RenderService>();
        render.SetDrawing(false);
        while (!session.Done() && emscripten_get_now() - now < BoundedSliceMs) {
            session.Frame();
        }
        render.SetDrawing(true);
        if (!session.Done()) {
            session.Frame();
        }
    }
    page.lastFrameMs = now;
    if (session.Done()) {
        emscripten_cancel_main_loop();
        Announce("ended", *session.ExitCode());
    }
}

}  // namespace

int main() {
    std::string error;
    const std::optional<Options> options = PageOptions(error);
    if (!options) {
        std::cerr << "knockabout: " << error << '\n';
        Announce("ended", 2);
        return 2;
    }
    try {
        page.session = std::make_unique<GameSession>(*options);
    } catch (const std::exception& e) {
        std::cerr << "knockabout: " << e.what() << '\n';
        Announce("ended", 1);
        return 1;
    }
    if (page.session->Done()) {
        Announce("ended", *page.session->ExitCode());
        return *page.session->ExitCode();
    }
    AnnounceLevels(*page.session->Engine());
    if (page.autoQuality) {
        page.session->Engine()->GetService<engine::RenderService>().EnableAutoQuality();
    }
    page.lastFrameMs = emscripten_get_now();
    // 0 frames a second: the browser's animation frame paces the loop.
    emscripten_set_main_loop(OnAnimationFrame, 0, 0);
    return 0;
}
