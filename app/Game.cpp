#include "Game.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "ContentCheck.h"
#include "engine/EngineModules.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/GameTypes.h"
#include "game/frame/LevelLoader.h"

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
        const fs::path installed = exe.parent_path().parent_path() / "share" / "knockabout" / "content";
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

engine::EngineConfig MakeConfig(const Options& options, const std::string& dataDir) {
    engine::EngineConfig config;
    config.contentDir = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
    config.dataDir = dataDir;
    if (options.seed) {
        config.seed = *options.seed;
    }
    return config;
}

int RunContentCheck(engine::Engine& engine) {
    int checked = 0;
    const std::vector<std::string> problems = CheckContent(engine, checked);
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
            engine::Log::Info("level " + std::to_string(loader->CurrentLevelIndex()) +
                              " running: " + (scene != nullptr ? scene->Name() : std::string("?")));
        });
    });
}

bool RunLimitReached(const Options& options, const engine::Engine& engine) {
    const engine::TimeState& time = engine.GetTime();
    return (options.frames && static_cast<long long>(time.frameCount) >= *options.frames) ||
           (options.seconds && time.gameTime + 1e-9 >= *options.seconds);
}

}  // namespace

int RunGame(const Options& options) {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    const std::string dataDir = options.checkContent ? std::string() : PrepareDataDir(options);
    if (!dataDir.empty()) {
        engine::Log::SetFile((fs::path(dataDir) / "knockabout.log").string());
    }
    engine::Engine engine(MakeConfig(options, dataDir));
    engine::InstallModules(engine);
    RegisterGameTypes(engine.Types());
    if (options.checkContent) {
        return RunContentCheck(engine);
    }
    if (options.level) {
        engine::Prefs::SetInt(LevelLoader::LevelIndexPref, *options.level);
    }
    ReportLevels(engine);
    const auto boot = engine.Scenes().LoadSceneAsync(options.scene.empty() ? BootScene : options.scene);
    while (!stopRequested && !engine.QuitRequested() && !RunLimitReached(options, engine)) {
        engine.Step();
        if (boot->Failed()) {
            return 1;
        }
    }
    return 0;
}
