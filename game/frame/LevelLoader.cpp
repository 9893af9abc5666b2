/*
 * Swaps level scenes through asynchronous operations and remembers the reached level in the
 * preferences. Start preloads the listed scenes, then FirstLevelLoadings either adopts the level
 * the loader sits in or loads the stored one. Later requests meet in Load, which queues the old
 * level's unload and the new one's load in _asyncOperations. A coroutine polls that shared list
 * once a frame, reports progress and ends in OnLoadCompleted, which records the level or hands the
 * error to Fail.
 */
#include "game/frame/LevelLoader.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace {
LevelLoader* instance = nullptr;

engine::SceneManager& Scenes() {
    return engine::Engine::Current().Scenes();
}
}  // namespace

LevelLoader* LevelLoader::Instance() {
    return instance;
}

void LevelLoader::Reflect(engine::TypeBuilder<LevelLoader>& type) {
    type.Field("_levelsContainer", &LevelLoader::_levelsContainer).Required();
    type.Method("RestartLevel", &LevelLoader::RestartLevel);
    type.Method("StartNextLevel", &LevelLoader::StartNextLevel);
    type.Method("StartLevel", &LevelLoader::StartLevel);
}

void LevelLoader::Awake() {
    _asyncOperations.clear();
    _levelLoaderAttachedSceneName = GetGameObject().GetScene()->Name();
    if (instance == nullptr) {
        instance = this;
    } else {
        engine::Destroy(*this);
    }
    Scenes().DontDestroyOnLoad(GetGameObject());
}

void LevelLoader::OnDestroy() {
    // A duplicate destroyed by Awake must not clear the pointer to the loader that stays.
    if (instance == this) {
        instance = nullptr;
    }
}

LevelLoader::~LevelLoader() {
    if (instance == this) {
        instance = nullptr;
    }
}

const std::vector<LevelLoader::SceneRef>& LevelLoader::Levels() const {
    if (_levelsContainer == nullptr) {
        throw engine::InvalidOperationError("LevelLoader on '" + Name() + "' has no levels container");
    }
    return _levelsContainer->Levels();
}

void LevelLoader::Start() {
    Levels();  // a loader without its list is a scene-setup error, reported here
    for (const SceneRef& scene : _levelsContainer->ScenesForPreload()) {
        _asyncOperations.push_back(Scenes().LoadSceneAsync(scene->Path()));
    }
    RunProgressRoutine([this] {
        std::string error;
        for (const auto& operation : _asyncOperations) {
            if (operation->Failed()) {
                error = operation->Error();
                break;
            }
        }
        // Cleared before FirstLevelLoadings, whose Load appends to the same list: finished
        // preloads would otherwise count into the level's progress.
        _asyncOperations.clear();
        if (!error.empty()) {
            Fail(error);
            return;
        }
        FirstLevelLoadings();
    });
}

void LevelLoader::FirstLevelLoadings() {
    for (const SceneRef& level : Levels()) {
        if (level->Name() == _levelLoaderAttachedSceneName) {
            // The loader was placed inside this level, which is therefore already loaded.
            _lastLoadedLevel = level;
            LevelLoaded();
            return;
        }
    }
    // Checked first because StoredLevelIndex answers 0 for an empty list too, which would index
    // past its end.
    if (Levels().empty()) {
        throw engine::InvalidOperationError("the level list of " + _levelsContainer->Path() + " is empty");
    }
    Load(Levels()[static_cast<std::size_t>(StoredLevelIndex())]);
}

int LevelLoader::StoredLevelIndex() const {
    const int stored = engine::Prefs::GetInt(LevelIndexPref, 0);
    // With 5 levels, 0 to 4 pass, while -1 or 5 falls back to 0.
    if (stored < 0 || stored >= static_cast<int>(Levels().size())) {
        // The list may have shrunk since the index was stored: start over rather than fail.
        engine::Log::Warning("stored level index " + std::to_string(stored) + " is outside the " +
                             std::to_string(Levels().size()) + " levels; starting at level 0");
        return 0;
    }
    return stored;
}

void LevelLoader::RestartLevel() {
    // After a failed load _lastLoadedLevel is null and Load raises ArgumentNullError;
    // ReturnAfterFailure is the way back then.
    Load(_lastLoadedLevel);
}

int LevelLoader::NextLevelIndex() const {
    const int count = static_cast<int>(Levels().size());
    if (count == 0) {
        throw engine::InvalidOperationError("the level list is empty");
    }
    // The check above keeps the modulo from dividing by zero. With 5 levels, index 3 leads to 4
    // and index 4 wraps to 0.
    return (CurrentLevelIndex() + 1) % count;
}

void LevelLoader::StartNextLevel() {
    Load(Levels()[static_cast<std::size_t>(NextLevelIndex())]);
}

void LevelLoader::StoreNextLevelIndex() const {
    // Changes only the preference; the next load that completes overwrites it with its own index.
    engine::Prefs::SetInt(LevelIndexPref, NextLevelIndex());
}

void LevelLoader::StartLevel(int index) {
    Load(_levelsContainer->GetLevel(index));
}

void LevelLoader::LoadScene(const SceneRef& scene) {
    Load(scene);
}

void LevelLoader::Load(const SceneRef& newLevel) {
    if (newLevel == nullptr) {
        throw engine::ArgumentNullError("scene");
    }
    LevelLoading();
    if (_lastLoadedLevel != nullptr) {
        _asyncOperations.push_back(Scenes().UnloadSceneAsync(_lastLoadedLevel->Path()));
    }
    std::shared_ptr<engine::AsyncOperation> loading = Scenes().LoadSceneAsync(newLevel->Path());
    _asyncOperations.push_back(loading);
    // Stopping the earlier coroutine keeps its completion from recording a level that has been
    // superseded.
    if (_asyncCoroutine) {
        // The superseded batch never completes; its operations stay in the list.
        StopRoutine(_asyncCoroutine);
        _asyncCoroutine = {};
    }
    // A scene outside the container leaves the index as it was, and completion then stores that
    // earlier index again.
    if (_levelsContainer->Storing(newLevel)) {
        _currentLevelIndex = _levelsContainer->GetLevelIndex(newLevel);
    }
    // The lambda copies newLevel because the reference may be to _lastLoadedLevel itself, as in
    // RestartLevel. It also shares the operation, whose result is read after the list is cleared.
    RunProgressRoutine([this, newLevel, loading] { OnLoadCompleted(newLevel, *loading); });
}

void LevelLoader::OnLoadCompleted(const SceneRef& newLevel, const engine::AsyncOperation& operation) {
    _asyncOperations.clear();
    engine::Scene* scene = Scenes().GetSceneByPath(newLevel->Path());
    if (operation.Failed() || scene == nullptr) {
        Fail(operation.Failed() ? operation.Error() : "level scene " + newLevel->Path() + " did not load");
        return;
    }
    _lastLoadedLevel = newLevel;
    _lastGoodLevel = newLevel;
    _lastGoodIndex = _currentLevelIndex;
    // Done before LevelLoaded, so that what it calls already finds the new level active.
    Scenes().SetActiveScene(*scene);
    LevelLoaded();
    engine::Prefs::SetInt(LevelIndexPref, _currentLevelIndex);
    // Between races: the write-ahead log is emptied so it never grows to fill a small disk.
    engine::Prefs::Checkpoint();
}

void LevelLoader::Fail(const std::string& error) {
    // Nothing of the failed scene exists, and the scene before it was unloaded: nothing to unload
    // next time. The stored index stays that of the last level that loaded.
    _lastLoadedLevel = nullptr;
    _currentLevelIndex = _lastGoodIndex;
    engine::Log::Error("level load failed: " + error);
    LevelLoadFailed(error);
}

void LevelLoader::ReturnAfterFailure() {
    // Without a level recorded by OnLoadCompleted, for instance after a failed preload, the first
    // listed one is tried.
    Load(_lastGoodLevel != nullptr ? _lastGoodLevel : Levels().front());
}

void LevelLoader::RunProgressRoutine(std::function<void()> completed) {
    // Suppose batch 1 has nothing pending: it sets _finishedBatch to 1 and its completion starts
    // batch 2, which waits and stores its handle. Back in the first call the numbers match, so
    // batch 2's handle is not overwritten.
    const std::uint64_t batch = ++_startedBatches;
    const engine::RoutineHandle handle = StartRoutine(ProgressRoutine(batch, std::move(completed)));
    // A batch with nothing pending completes inside StartRoutine, and its completion may already
    // have started the next batch: only a batch still running is the current one.
    if (_finishedBatch != batch) {
        _asyncCoroutine = handle;
    }
}

engine::Routine LevelLoader::ProgressRoutine(std::uint64_t batch, std::function<void()> completed) {
    auto pending = [this] {
        for (const auto& operation : _asyncOperations) {
            if (!operation->IsDone()) {
                return true;
            }
        }
        return false;
    };
    while (pending()) {
        float progress = 0.0f;
        for (const auto& operation : _asyncOperations) {
            // Every operation weighs the same: an unload at 1.0 and a load at 0.5 give 0.75. The
            // list cannot be empty here, since something is pending.
            progress += operation->Progress() / static_cast<float>(_asyncOperations.size());
        }
        LoadingProgressUpdated(std::min(progress, 1.0f));
        co_await engine::NextFrame();
    }
    // Both fields are set before the completion runs, because it may call Load. A handle still set
    // would make Load stop this very routine, and clearing it afterwards would lose the next
    // batch's handle.
    _finishedBatch = batch;
    _asyncCoroutine = {};
    completed();
}
