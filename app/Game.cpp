/*
 * Runs one game session from the command line options to an exit code. The GameSession constructor
 * checks the options and prepares the data folder, engine, window and reports before it starts
 * loading the first scene; a refusal on the way sets _exitCode and returns early. RunGame then has
 * FramePacer call Frame until the session is done, and each Frame checks the limits, lets the
 * autoplay driver act, steps the engine and looks for failures. End settles the exit code once, so
 * _exitCode serves as the "finished" mark that Frame and End test first.
 */
#include "Game.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "Autoplay.h"
#include "ContentCheck.h"
#include "LevelChoice.h"
#include "RaceReport.h"
#include "ScreenOnShow.h"
#include "engine/EngineModules.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameClock.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Log.h"
#include "engine/platform/AnalyticsOptions.h"
#include "engine/prefs/DataFolderLock.h"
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

// A signal can interrupt any code, so the handler only sets the flag; RunGame reads it between
// frames and does the real ending there.
void OnStopSignal(int) {
    stopRequested = true;
}

std::string DefaultDataDir() {
    // An empty XDG_DATA_HOME counts as unset. Without HOME as well, the folder lands under the
    // current directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return (fs::path(xdg) / "knockabout").string();
    }
    const char* home = std::getenv("HOME");
    return (fs::path(home != nullptr ? home : ".") / ".local" / "share" / "knockabout").string();
}

std::string DefaultContentDir() {
    std::error_code ec;
    // Looks beside the running binary, whatever the current directory is. The installed folder
    // counts only if it holds `scenes`; otherwise, as for a binary run from a build tree, the
    // source content folder fixed at build time is used.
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
    // The second test also catches a path that exists without being a folder. The empty result
    // makes the caller skip the lock and the log file.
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
    if (options.fps) {
        // Seconds per fixed frame: --fps 50 gives 0.02.
        config.frameTime = 1.0 / *options.fps;
    }
    return config;
}

// The scene of --scene as a content path: a path to a file inside the content folder (as a shell
// completes it) or a path in the content folder. Empty with `error` when it names neither.
std::string SceneInContent(const std::string& scene, const std::string& contentDir, std::string& error) {
    std::error_code ec;
    // Both paths are made canonical so that links and ".." cannot spoil the comparison: with
    // content in /c, /c/scenes/a.json becomes scenes/a.json, while a file elsewhere starts with
    // ".." and is not accepted here.
    const fs::path content = fs::weakly_canonical(contentDir, ec);
    if (fs::is_regular_file(scene, ec)) {
        const fs::path file = fs::weakly_canonical(scene, ec);
        const fs::path relative = file.lexically_relative(content);
        if (!relative.empty() && *relative.begin() != "..") {
            return relative.generic_string();
        }
        // A relative name can match a file outside the content folder and one inside it. It is
        // refused only when the inner one is missing; otherwise it falls through and is returned
        // unchanged.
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

// Warnings are printed but leave the exit code at 0; one broken file makes it 1.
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
    OnEachLevelLoaded(engine, [](LevelLoader& loader) {
        engine::Scene* scene = engine::Engine::Current().Scenes().ActiveScene();
        engine::Log::Notice("level " + std::to_string(loader.CurrentLevelIndex()) +
                            " running: " + (scene != nullptr ? scene->Name() : std::string("?")));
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
// windowed run follows the wall clock, at most 120 frames a second (vsync, where the display has
// it, paces it further). A long frame is passed on whole: the engine catches up on it with several
// physics steps, up to its cap.
class FramePacer {
public:
    explicit FramePacer(bool wallClock) : _wallClock(wallClock), _last(Clock::now()) {}
    void Step(GameSession& session) {
        if (!_wallClock) {
            session.Frame();
            return;
        }
        // The least gap is 8333 microseconds: a call 3 ms after the last frame sleeps about 5.3
        // ms. The clock is read again after the sleep because a sleep may overrun, and the frame
        // has to carry the time that really passed.
        auto now = Clock::now();
        const auto minimum = std::chrono::microseconds(1000000 / 120);
        if (now - _last < minimum) {
            std::this_thread::sleep_for(minimum - (now - _last));
            now = Clock::now();
        }
        const double seconds = std::chrono::duration<double>(now - _last).count();
        _last = now;
        session.Frame(seconds);
    }

private:
    using Clock = std::chrono::steady_clock;
    bool _wallClock;
    Clock::time_point _last;
};

// Whether the coming frame, `next` seconds long, is the last one of the run.
bool LastFrameNext(const Options& options, const engine::Engine& engine, double next) {
    // Asked before the step, hence the + 1: with --frames 100 it holds when 99 frames are done.
    // The 1e-9 s absorbs rounding in the summed frame times, which could otherwise leave the total
    // a hair under the limit and cost one more frame.
    const engine::TimeState& time = engine.GetTime();
    return (options.frames && static_cast<long long>(time.frameCount) + 1 >= *options.frames) ||
           (options.seconds && time.gameTime + next + 1e-9 >= *options.seconds);
}

// The same limits and the same slack as LastFrameNext, for the time already played; if the two
// differed, the run could end without the frame that was announced as its last.
bool RunLimitReached(const Options& options, const engine::Engine& engine) {
    const engine::TimeState& time = engine.GetTime();
    return (options.frames && static_cast<long long>(time.frameCount) >= *options.frames) ||
           (options.seconds && time.gameTime + 1e-9 >= *options.seconds);
}

// CPU seconds of every thread of the process since it started (boot and loads included).
double ProcessCpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Writes the frame stats (when asked for) and logs their summary line.
void SaveFrameStats(const engine::FrameStats* stats, const std::string& path) {
    // There are no stats when --frame-stats was not given.
    if (stats == nullptr) {
        return;
    }
    if (const std::string error = stats->Save(path); !error.empty()) {
        engine::Log::Warning("frame stats: " + error);
        return;
    }
    // The CPU share of the whole process is divided by the play time, which is held above zero for
    // a run that ended before its first frame.
    const engine::SectionStats total = stats->Total();
    const engine::SectionStats cpu = stats->Cpu();
    std::ostringstream line;
    line << std::fixed << std::setprecision(0) << "frame stats: " << stats->FrameCount() << " frames, p50 "
         << total.p50 << " us, p99 " << total.p99 << " us, max " << total.max << " us (CPU p50 " << cpu.p50
         << " us, p99 " << cpu.p99 << " us); CPU " << std::setprecision(1) << stats->CpuMsPerSecondOfPlay()
         << " ms per second of play in frames, "
         << ProcessCpuSeconds() / std::max(stats->PlaySeconds(), 1e-9) * 1e3 << " ms in the whole process -> "
         << path;
    engine::Log::Notice(line.str());
}

}  // namespace

void OnEachLevelLoaded(engine::Engine& engine, std::function<void(LevelLoader&)> action) {
    // The loader may not exist yet, so every loaded scene is a new chance to find it. `subscribed`
    // lives inside the handler (hence `mutable`) and stops a second subscription, which would run
    // the action twice per level. The loader is looked up first in each call, and the action is
    // copied into its event.
    engine.Scenes().SceneLoaded.Add([subscribed = false, action = std::move(action)](engine::Scene&) mutable {
        LevelLoader* loader = LevelLoader::Instance();
        if (subscribed || loader == nullptr) {
            return;
        }
        subscribed = true;
        loader->LevelLoaded.Add([loader, action] { action(*loader); });
    });
}

std::string ContentDir(const Options& options) {
    return options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
}

GameSession::GameSession(const Options& options) : _options(options) {
    // A content check gets no data folder, so it neither takes the lock nor writes the log, and
    // can run beside a game in progress.
    const std::string dataDir = options.checkContent ? std::string() : PrepareDataDir(options);
    if (!dataDir.empty()) {
        engine::DataFolderLock::Outcome outcome = engine::DataFolderLock::Outcome::Held;
        std::string why;
        // The lock comes before the log file, so a second game started on the same folder leaves
        // without touching the log of the first. A folder that cannot be locked only earns a
        // warning.
        _dataFolderLock = engine::DataFolderLock::Take(dataDir, outcome, why);
        if (outcome == engine::DataFolderLock::Outcome::Taken) {
            std::cerr << "knockabout: " << why << "\n";
            _exitCode = 1;
            return;
        }
        engine::Log::SetFile((fs::path(dataDir) / "knockabout.log").string());
        if (outcome == engine::DataFolderLock::Outcome::NoLock) {
            engine::Log::Warning("data folder: " + why);
        }
    }
    // The console carries what the player needs; every line is in the log file.
    engine::Log::SetConsoleQuiet(!options.verbose);
    // The screenshot is requested on the last frame of a bounded run, and an open-ended run has no
    // frame known to be the last. Misused options end with code 2, failures with 1.
    if (!options.screenshot.empty() && !options.frames && !options.seconds) {
        std::cerr << "knockabout: --screenshot needs --frames or --seconds\n";
        _exitCode = 2;
        return;
    }
    if (!options.report.empty() && !options.autoplay && !options.reportPlayerRaces) {
        std::cerr << "knockabout: --report needs --autoplay\n";
        _exitCode = 2;
        return;
    }
    if ((options.skill || options.races) && !options.autoplay) {
        std::cerr << "knockabout: " << (options.skill ? "--skill" : "--races") << " needs --autoplay\n";
        _exitCode = 2;
        return;
    }
    const bool windowed = WantsWindow(options);
    _engine = std::make_unique<engine::Engine>(MakeConfig(options, dataDir, windowed));
    engine::Engine& engine = *_engine;
    engine::InstallModules(engine);
    RegisterGameTypes(engine.Types());
    auto& analytics = engine.GetService<engine::AnalyticsOptions>();
    analytics.urlOverride = options.analyticsUrl;
    analytics.pingsEnabled = !options.noAnalytics;
    if (options.checkContent) {
        _exitCode = RunContentCheck(engine);
        return;
    }
    if (options.level || options.levelShown) {
        int index = 0;
        if (const std::string error = ResolveLevelOption(options, engine.Config().contentDir, index);
            !error.empty()) {
            std::cerr << "knockabout: " << error << "\n";
            _exitCode = 2;
            return;
        }
        // Stored before the first scene is loaded at the end of this constructor, so the chosen
        // level is already in place when the game starts.
        engine::Prefs::SetInt(LevelLoader::LevelIndexPref, index);
    }
    // Opening can fail although a display exists, so the checks below go by _hasWindow and not by
    // `windowed`: a run that fell back to headless steps fixed frames and may use --fps.
    _hasWindow = windowed && OpenGameWindow(engine);
    if ((options.fps || options.fpsJitter) && FollowsWallClock()) {
        std::cerr << "knockabout: --fps and --fps-jitter need a run that steps fixed frames (--headless, "
                     "--frames or --seconds)\n";
        _exitCode = 2;
        return;
    }
    if (options.fps || options.fpsJitter) {
        // Jitter alone works on a base of 60 frames a second. The clock takes the engine's seed,
        // so the same seed repeats the same uneven frames.
        _clock = std::make_unique<engine::FrameClock>(options.fps.value_or(60), options.fpsJitter.value_or(0),
                                                      engine.Config().seed);
    }
    if (_hasWindow) {
        OpenSound(engine);
    }
    if (!options.screenshot.empty() && !_hasWindow) {
        std::cerr << "knockabout: --screenshot needs a window (a display and no --headless)\n";
        _exitCode = 1;
        return;
    }
    // Starts out true when no screenshot is wanted. Otherwise it stays false until the renderer
    // reports success, so a picture that never arrives makes End return 1.
    _screenshotSaved = options.screenshot.empty();
    engine.GetService<engine::RenderService>().ScreenshotSaved.Add(
        [this](const std::string&, bool ok) { _screenshotSaved = ok; });
    ReportLevels(engine);
    _report = std::make_unique<RaceReport>(options.report);
    // Saved once up front, so that a path that cannot be written is logged at the start and not
    // after a race. The run goes on regardless.
    if (std::string error; !_report->Save(error)) {
        engine::Log::Warning("race report: " + error);
    }
    // Also created to report a human player's races; the last argument tells the two apart. That
    // is why End asks _options.autoplay, and not only _autoplay, before it complains that no race
    // started.
    if (options.autoplay || options.reportPlayerRaces) {
        _autoplay = std::make_unique<Autoplay>(engine, *_report, options.skill.value_or(DriverSkill::Default),
                                               options.autoplay);
    }
    if (!options.frameStats.empty()) {
        _frameStats = std::make_unique<engine::FrameStats>(engine);
    }
    _errorScreen = &ErrorScreen::Create(engine);
    SaveNotice::Create(engine);
    // What the error screen shows first ends a headless or autoplay run (nobody is there to press
    // its button).
    _errorScreen->Shown.Add([this](const std::string& shown) {
        // The first message is kept, as later ones may merely follow from it.
        if (_failure.empty()) {
            _failure = shown;
        }
    });
    _unattended = !_hasWindow || options.autoplay;
    // Shown only after the handler above is in place, so an unattended run also records the
    // problem as its failure.
    if (const std::string& problem = engine.Project().loadError; !problem.empty()) {
        _errorScreen->Show(problem, "Quit", [&engine] { engine.RequestQuit(); });
    }
    _scene = BootScene;
    if (!options.scene.empty()) {
        std::string error;
        _scene = SceneInContent(options.scene, engine.Config().contentDir, error);
        if (_scene.empty()) {
            std::cerr << "knockabout: " << error << '\n';
            _exitCode = 2;
            return;
        }
    }
    // Only starts the load; Frame asks _boot after each step whether it failed.
    _boot = engine.Scenes().LoadSceneAsync(_scene);
}

// Defined here, where the included headers make the types of the owned objects complete, as
// deleting them requires.
GameSession::~GameSession() = default;

bool GameSession::FollowsWallClock() const {
    return _hasWindow && !_options.frames && !_options.seconds;
}

void GameSession::Frame(double seconds) {
    if (_exitCode) {
        return;
    }
    engine::Engine& engine = *_engine;
    // Tested before stepping, so the limits are exact: with --frames 3 three calls step the engine
    // and the fourth ends the run.
    if (engine.QuitRequested() || RunLimitReached(_options, engine)) {
        End();
        return;
    }
    if (_autoplay && _options.races && _autoplay->Decided() >= *_options.races) {
        End();
        return;
    }
    // A negative length means that the session picks it: the jittered clock's if there is one,
    // else the configured frame time.
    const bool clocked = seconds < 0;
    if (clocked) {
        seconds = _clock ? _clock->Peek() : engine.Config().frameTime;
    }
    // Requested before the step, so that the picture is due while the last frame runs.
    if (LastFrameNext(_options, engine, seconds)) {
        // The screen a bounded run ends on, beside its screenshot (a check reads it, not pixels).
        const std::string screen = "screen: " + ScreenOnShow(engine);
        if (_options.screenshot.empty()) {
            engine::Log::Info(screen);
        } else {
            engine.GetService<engine::RenderService>().RequestScreenshot(_options.screenshot);
            engine::Log::Notice(screen);
        }
    }
    // Held back while the error screen is up, so that the driver does not play on behind it.
    // Ticking before the step lets the engine see the driver's input in this same frame.
    if (_autoplay && !_errorScreen->Showing()) {
        _autoplay->Tick();
    }
    // Peek leaves the clock where it is, so the last-frame test and the step use the same length;
    // the clock moves on only now, ready for the next frame.
    if (_clock && clocked) {
        _clock->Next();
    }
    engine.Step(seconds);
    if (_frameStats) {
        _frameStats->Record();
    }
    // The load stays failed in later frames, so the flag keeps the screen from being raised again
    // each time.
    if (_boot->Failed() && !_bootReported) {
        _bootReported = true;
        _errorScreen->Show("cannot start " + _scene + " from the content folder " +
                               engine.Config().contentDir + ": " + _boot->Error(),
                           "Quit", [&engine] { engine.RequestQuit(); });
    }
    if (_unattended && !_failure.empty()) {
        End();
    }
}

void GameSession::End(bool stopped) {
    // The first ending wins: a later call cannot save the stats twice or replace the code.
    if (_exitCode) {
        return;
    }
    SaveFrameStats(_frameStats.get(), _options.frameStats);
    if (_autoplay) {
        _autoplay->Finish();
    }
    // A recorded failure outranks the other outcomes. Next, an autoplay run that neither started a
    // race nor tapped to start one counts as failed, unless it was stopped from outside before it
    // had the chance. What remains depends on the screenshot.
    if (!_failure.empty()) {
        std::cerr << "knockabout: " << _failure << '\n';
        _exitCode = 1;
    } else if (_options.autoplay && _autoplay->RacesStarted() == 0 && _autoplay->StartTaps() == 0 &&
               !stopped) {
        std::cerr << "knockabout: autoplay could not start a race\n";
        _exitCode = 1;
    } else {
        _exitCode = _screenshotSaved ? 0 : 1;
    }
}

int RunGame(const Options& options) {
    // Installed before the session is built, so that a Ctrl-C during start-up is remembered and
    // ends the run on the loop's first turn instead of killing the process.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    GameSession session(options);
    // Created after the session, so start-up time does not count towards the first frame. A
    // session that already refused its options skips the loop and returns its code.
    FramePacer pacer(!session.Done() && session.FollowsWallClock());
    while (!session.Done()) {
        if (stopRequested) {
            session.End(true);
            break;
        }
        pacer.Step(session);
    }
    return *session.ExitCode();
}
