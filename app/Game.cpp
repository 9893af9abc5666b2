#include "Game.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "Autoplay.h"
#include "ContentCheck.h"
#include "RaceReport.h"
#include "engine/EngineModules.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Log.h"
#include "engine/platform/AnalyticsOptions.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderService.h"
#include "game/GameTypes.h"
#include "game/frame/ErrorScreen.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/SaveNotice.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* BootScene = "scenes/boot.scene.json";

std::atomic<bool> stopRequested{false};

void OnStopSignal(int) {
    stopRequested = true;
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return (fs::path(xdg) / "knockabout").string();
    }
    const char* home = std::getenv("HOME");
    return (fs::path(home != nullptr ? home : ".") / ".local" / "share" / "knockabout").string();
}

std::string DefaultContentDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = (exe.parent_path() / KNOCKABOUT_CONTENT_FROM_BIN).lexically_normal();
        if (fs::is_directory(installed / "scenes", ec)) {
            return installed.string();
        }
    }
    return KNOCKABOUT_SOURCE_CONTENT_DIR;
}

// The data folder, created if needed; empty (nothing saved) when it cannot be made.
std::string PrepareDataDir(const Options& options) {
    const std::string dir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        engine::Log::Warning("cannot use data folder " + dir + " (" + ec.message() +
                             "); progress will not be saved");
        return {};
    }
    return dir;
}

engine::EngineConfig MakeConfig(const Options& options, const std::string& dataDir, bool windowed) {
    engine::EngineConfig config;
    // A bounded run (--frames, --seconds) is scripted: its time and scene loads repeat whatever the
    // machine's load, and, like a self-playing run, another window taking the focus does not pause it.
    const bool bounded = options.frames || options.seconds;
    config.wallClock = windowed && !bounded;
    config.followWindowState = !bounded && !options.autoplay;
    config.contentDir = ContentDir(options);
    config.dataDir = dataDir;
    if (options.seed) {
        config.seed = *options.seed;
    }
    return config;
}

// The scene of --scene as a content path: a path to a file inside the content folder (as a shell
// completes it) or a path in the content folder. Empty with `error` when it names neither.
std::string SceneInContent(const std::string& scene, const std::string& contentDir, std::string& error) {
    std::error_code ec;
    const fs::path content = fs::weakly_canonical(contentDir, ec);
    if (fs::is_regular_file(scene, ec)) {
        const fs::path file = fs::weakly_canonical(scene, ec);
        const fs::path relative = file.lexically_relative(content);
        if (!relative.empty() && *relative.begin() != "..") {
            return relative.generic_string();
        }
        if (fs::path(scene).is_absolute() || !fs::is_regular_file(content / scene, ec)) {
            error = "scene file " + scene + " is not inside the content folder " + content.string();
            return {};
        }
    }
    if (fs::path(scene).is_absolute() || !fs::is_regular_file(content / scene, ec)) {
        error = "no scene " + scene + " in the content folder " + content.string();
        return {};
    }
    return scene;
}

int RunContentCheck(engine::Engine& engine) {
    int checked = 0;
    std::vector<std::string> warnings;
    const std::vector<std::string> problems = CheckContent(engine, checked, warnings);
    for (const std::string& warning : warnings) {
        std::cerr << "warning: " << warning << '\n';
    }
    for (const std::string& problem : problems) {
        std::cerr << problem << '\n';
    }
    if (!problems.empty()) {
        std::cerr << problems.size() << " of " << checked << " content files have problems\n";
        return 1;
    }
    std::cout << "content OK: " << checked << " files checked\n";
    return 0;
}

// Logs the level each time the loader finishes a scene change.
void ReportLevels(engine::Engine& engine) {
    engine.Scenes().SceneLoaded.Add([subscribed = false](engine::Scene&) mutable {
        LevelLoader* loader = LevelLoader::Instance();
        if (subscribed || loader == nullptr) {
            return;
        }
        subscribed = true;
        loader->LevelLoaded.Add([loader] {
            engine::Scene* scene = engine::Engine::Current().Scenes().ActiveScene();
            engine::Log::Notice("level " + std::to_string(loader->CurrentLevelIndex()) +
                                " running: " + (scene != nullptr ? scene->Name() : std::string("?")));
        });
    });
}

// A window when a display exists and none of --headless or --check-content says otherwise.
bool WantsWindow(const Options& options) {
    return !options.headless && !options.checkContent && engine::DisplayAvailable();
}

// False (logged) when the window cannot open; the run then goes on headless.
bool OpenGameWindow(engine::Engine& engine) {
    std::string error;
    if (!engine.GetService<engine::RenderService>().OpenWindow({}, error)) {
        engine::Log::Warning("no window (" + error + "); running headless");
        return false;
    }
    return true;
}

// Sound only with a window: a headless run is silent. A machine without a sound output plays on.
void OpenSound(engine::Engine& engine) {
    std::string error;
    if (!engine.GetService<engine::AudioService>().Open(engine::AudioOutput::Default, error)) {
        engine::Log::Info("no sound (" + error + ")");
    }
}

// A bounded run (--frames, --seconds) steps fixed frames so that it repeats; an open-ended
// windowed run follows the wall clock, at most 120 frames a second (vsync,
// where the display has it, paces it further).
class FramePacer {
public:
    explicit FramePacer(bool wallClock) : _wallClock(wallClock), _last(Clock::now()) {}
    void Step(engine::Engine& engine) {
        if (!_wallClock) {
            engine.Step();
            return;
        }
        auto now = Clock::now();
        const auto minimum = std::chrono::microseconds(1000000 / 120);
        if (now - _last < minimum) {
            std::this_thread::sleep_for(minimum - (now - _last));
            now = Clock::now();
        }
        const double seconds = std::chrono::duration<double>(now - _last).count();
        _last = now;
        engine.Step(std::clamp(seconds, 0.0, 0.1));
    }

private:
    using Clock = std::chrono::steady_clock;
    bool _wallClock;
    Clock::time_point _last;
};

// Whether the coming frame is the last one of the run.
bool LastFrameNext(const Options& options, const engine::Engine& engine) {
    const engine::TimeState& time = engine.GetTime();
    return (options.frames && static_cast<long long>(time.frameCount) + 1 >= *options.frames) ||
           (options.seconds && time.gameTime + engine.Config().frameTime + 1e-9 >= *options.seconds);
}

// Why the run cannot go on unattended, or "": a scene that failed to load, shown on the error
// screen, ends a headless or autoplay run (nobody is there to press its button).
struct RunFailure {
    std::string message;
    void Watch(ErrorScreen& screen) {
        screen.Shown.Add([this](const std::string& shown) {
            if (message.empty()) {
                message = shown;
            }
        });
    }
};

bool RunLimitReached(const Options& options, const engine::Engine& engine) {
    const engine::TimeState& time = engine.GetTime();
    return (options.frames && static_cast<long long>(time.frameCount) >= *options.frames) ||
           (options.seconds && time.gameTime + 1e-9 >= *options.seconds);
}

// Writes the frame stats (when asked for) and logs their summary line.
void SaveFrameStats(const engine::FrameStats* stats, const std::string& path) {
    if (stats == nullptr) {
        return;
    }
    if (const std::string error = stats->Save(path); !error.empty()) {
        engine::Log::Warning("frame stats: " + error);
        return;
    }
    const engine::SectionStats total = stats->Total();
    std::ostringstream line;
    line << std::fixed << std::setprecision(0) << "frame stats: " << stats->FrameCount() << " frames, p50 "
         << total.p50 << " us, p99 " << total.p99 << " us, max " << total.max << " us -> " << path;
    engine::Log::Notice(line.str());
}

}  // namespace

std::string ContentDir(const Options& options) {
    return options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
}

int RunGame(const Options& options) {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    const std::string dataDir = options.checkContent ? std::string() : PrepareDataDir(options);
    if (!dataDir.empty()) {
        engine::Log::SetFile((fs::path(dataDir) / "knockabout.log").string());
    }
    // The console carries what the player needs; every line is in the log file.
    engine::Log::SetConsoleQuiet(!options.verbose);
    if (!options.screenshot.empty() && !options.frames && !options.seconds) {
        std::cerr << "knockabout: --screenshot needs --frames or --seconds\n";
        return 2;
    }
    if (!options.report.empty() && !options.autoplay) {
        std::cerr << "knockabout: --report needs --autoplay\n";
        return 2;
    }
    if ((options.skill || options.races) && !options.autoplay) {
        std::cerr << "knockabout: " << (options.skill ? "--skill" : "--races") << " needs --autoplay\n";
        return 2;
    }
    const bool windowed = WantsWindow(options);
    engine::Engine engine(MakeConfig(options, dataDir, windowed));
    engine::InstallModules(engine);
    RegisterGameTypes(engine.Types());
    auto& analytics = engine.GetService<engine::AnalyticsOptions>();
    analytics.urlOverride = options.analyticsUrl;
    analytics.pingsEnabled = !options.noAnalytics;
    if (options.checkContent) {
        return RunContentCheck(engine);
    }
    if (options.level) {
        engine::Prefs::SetInt(LevelLoader::LevelIndexPref, *options.level);
    }
    const bool hasWindow = windowed && OpenGameWindow(engine);
    if (hasWindow) {
        OpenSound(engine);
    }
    if (!options.screenshot.empty() && !hasWindow) {
        std::cerr << "knockabout: --screenshot needs a window (a display and no --headless)\n";
        return 1;
    }
    bool screenshotSaved = options.screenshot.empty();
    engine.GetService<engine::RenderService>().ScreenshotSaved.Add(
        [&screenshotSaved](const std::string&, bool ok) { screenshotSaved = ok; });
    FramePacer pacer(hasWindow && !options.frames && !options.seconds);
    ReportLevels(engine);
    RaceReport report(options.report);
    if (std::string error; !report.Save(error)) {
        engine::Log::Warning("race report: " + error);
    }
    std::unique_ptr<Autoplay> autoplay =
        options.autoplay
            ? std::make_unique<Autoplay>(engine, report, options.skill.value_or(DriverSkill::Default))
            : nullptr;
    std::unique_ptr<engine::FrameStats> frameStats =
        options.frameStats.empty() ? nullptr : std::make_unique<engine::FrameStats>(engine);
    ErrorScreen& errorScreen = ErrorScreen::Create(engine);
    SaveNotice::Create(engine);
    RunFailure failure;
    failure.Watch(errorScreen);
    const bool unattended = !hasWindow || options.autoplay;
    const auto quit = [&engine] { engine.RequestQuit(); };
    if (const std::string& problem = engine.Project().loadError; !problem.empty()) {
        errorScreen.Show(problem, "Quit", quit);
    }
    std::string scene = BootScene;
    if (!options.scene.empty()) {
        std::string error;
        scene = SceneInContent(options.scene, engine.Config().contentDir, error);
        if (scene.empty()) {
            std::cerr << "knockabout: " << error << '\n';
            return 2;
        }
    }
    const auto boot = engine.Scenes().LoadSceneAsync(scene);
    bool bootReported = false;
    while (!stopRequested && !engine.QuitRequested() && !RunLimitReached(options, engine)) {
        if (!options.screenshot.empty() && LastFrameNext(options, engine)) {
            engine.GetService<engine::RenderService>().RequestScreenshot(options.screenshot);
        }
        if (autoplay && options.races && autoplay->Decided() >= *options.races) {
            break;
        }
        if (autoplay && !errorScreen.Showing()) {
            autoplay->Tick();
        }
        pacer.Step(engine);
        if (frameStats) {
            frameStats->Record();
        }
        if (boot->Failed() && !bootReported) {
            bootReported = true;
            errorScreen.Show("cannot start " + scene + " from the content folder " +
                                 engine.Config().contentDir + ": " + boot->Error(),
                             "Quit", quit);
        }
        if (unattended && !failure.message.empty()) {
            break;
        }
    }
    SaveFrameStats(frameStats.get(), options.frameStats);
    if (autoplay) {
        autoplay->Finish();
    }
    if (!failure.message.empty()) {
        std::cerr << "knockabout: " << failure.message << '\n';
        return 1;
    }
    if (autoplay && autoplay->RacesStarted() == 0 && !stopRequested) {
        std::cerr << "knockabout: autoplay could not start a race\n";
        return 1;
    }
    return screenshotSaved ? 0 : 1;
}
