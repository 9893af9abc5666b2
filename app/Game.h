#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CommandLine.h"

namespace engine {
class AsyncOperation;
class DataFolderLock;
class Engine;
class FrameClock;
class FrameStats;
}  // namespace engine
class Autoplay;
class LevelLoader;
class ErrorScreen;
class RaceReport;

/// One run of the game as the options ask: the engine with its modules, the window, the boot
/// scene, the autoplay driver and the race report. The caller's loop (a loop in main on the
/// desktop, the browser's animation frame on the web) calls Frame until Done.
class GameSession {
public:
    /// Sets the run up; a run that cannot start (bad option mix, failed content check) or that only
    /// checks content is Done at once with its exit code.
    explicit GameSession(const Options& options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// A windowed open-ended run follows the wall clock; a bounded one steps fixed frames.
    bool FollowsWallClock() const;
    /// One frame of `seconds` (negative: the next frame of the run's clock), with the autoplay
    /// driver's touches queued before it. Ends the run when its bound is reached or a quit asked.
    void Frame(double seconds = -1);
    /// Ends the run now: the autoplay driver reports a decided race. `stopped`: by a stop signal,
    /// so an autoplay run that started no race is not a failure.
    void End(bool stopped = false);
    bool Done() const { return _exitCode.has_value(); }
    /// 0 for a run that went as asked; set once Done.
    std::optional<int> ExitCode() const { return _exitCode; }
    /// Null when the run never started an engine.
    engine::Engine* Engine() { return _engine.get(); }
    /// Null when the run never got that far.
    const RaceReport* Report() const { return _report.get(); }

private:
    Options _options;
    std::unique_ptr<engine::DataFolderLock> _dataFolderLock;  // outlives the engine and its store
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<RaceReport> _report;
    std::unique_ptr<Autoplay> _autoplay;
    std::unique_ptr<engine::FrameStats> _frameStats;
    /// The device clock of --fps/--fps-jitter; null: fixed frames of the configured length.
    std::unique_ptr<engine::FrameClock> _clock;
    ErrorScreen* _errorScreen = nullptr;
    std::string _scene;
    // What the error screen showed first; it ends an unattended run (headless or autoplay).
    std::string _failure;
    bool _unattended = false;
    bool _bootReported = false;
    std::shared_ptr<engine::AsyncOperation> _boot;
    bool _hasWindow = false;
    bool _screenshotSaved = true;
    std::optional<int> _exitCode;
};

/// Calls `action` each time the level loader finishes loading a level, from the first loader that
/// appears in a loaded scene on.
void OnEachLevelLoaded(engine::Engine& engine, std::function<void(LevelLoader&)> action);

/// Runs the game as the options ask; returns the process exit status.
int RunGame(const Options& options);

/// The content folder the run uses: --content, else the installed one or the source tree's.
std::string ContentDir(const Options& options);
