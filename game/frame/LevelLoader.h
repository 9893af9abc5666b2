#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/frame/LevelsContainer.h"

/// Loads the game's scenes: the preload scenes at boot, then the stored level; afterwards it
/// replaces the current level scene with another on request. Lives in the boot scene and survives
/// every scene change; the first loader created is `Instance()`, later ones remove themselves.
/// All loads are additive and asynchronous; only the scene loaded last is ever unloaded.
class LevelLoader : public engine::Component {
public:
    using SceneRef = LevelsContainer::SceneRef;

    /// The preference holding the index of the current level.
    static constexpr const char* LevelIndexPref = "level_index";

    /// The live loader, or null before the boot scene woke.
    static LevelLoader* Instance();
    int CurrentLevelIndex() const { return _currentLevelIndex; }
    /// How many levels the list holds.
    int LevelCount() const { return static_cast<int>(Levels().size()); }

    /// Unloads the scene loaded last and loads it again (a replay stays a replay).
    void RestartLevel();
    /// Loads the level after the current one; after the last comes the first. After a replay it
    /// loads the stored level instead: a replay never moves the player on.
    void StartNextLevel();
    /// Loads level `index`; throws engine::ArgumentOutOfRangeError("levelId") outside the list.
    void StartLevel(int index);
    /// Loads any scene, e.g. one outside the level list (the shop); one outside the list keeps
    /// a replay a replay.
    void LoadScene(const SceneRef& scene);
    /// Loads level `index` again for another try at its best time, without touching the stored
    /// "level_index": neither its load nor its win changes the level the player goes on with.
    /// Throws engine::ArgumentOutOfRangeError("levelId") outside the list.
    void ReplayLevel(int index);
    /// Whether the current level is a replay (ReplayLevel, and restarts and the shop from it).
    bool Replaying() const { return _replaying; }
    /// The level the player goes on with: the stored "level_index" (level 0 when it is outside
    /// the list).
    int StoredLevelIndex() const;
    /// Stores the index of the level after the current one as "level_index": a won level is
    /// banked at the win, so a player who quits on the win screen starts the next level. Nothing
    /// during a replay.
    void StoreNextLevelIndex() const;

    /// A scene change begins.
    engine::Event<> LevelLoading;
    /// A scene change is complete.
    engine::Event<> LevelLoaded;
    /// Progress of the current batch of loads and unloads, 0 to 1.
    engine::Event<float> LoadingProgressUpdated;
    /// A scene change failed: the scene (or a preload scene) did not load; the text says why,
    /// naming the file. `LevelLoaded` is not raised and "level_index" is not written.
    engine::Event<const std::string&> LevelLoadFailed;

    /// After a failed load: loads the level that was playing before it, or the first level.
    void ReturnAfterFailure();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    ~LevelLoader() override;

    static void Reflect(engine::TypeBuilder<LevelLoader>& type);

private:
    const std::vector<SceneRef>& Levels() const;
    int NextLevelIndex() const;
    void FirstLevelLoadings();
    void Load(const SceneRef& newLevel, bool replay = false);
    void OnLoadCompleted(const SceneRef& newLevel, const engine::AsyncOperation& operation);
    void Fail(const std::string& error);
    void RunProgressRoutine(std::function<void()> completed);
    engine::Routine ProgressRoutine(std::uint64_t batch, std::function<void()> completed);

    std::shared_ptr<LevelsContainer> _levelsContainer;
    std::string _levelLoaderAttachedSceneName;
    std::vector<std::shared_ptr<engine::AsyncOperation>> _asyncOperations;
    engine::RoutineHandle _asyncCoroutine;
    SceneRef _lastLoadedLevel;
    SceneRef _lastGoodLevel;  // the scene loaded last that did load
    int _lastGoodIndex = 0;
    int _currentLevelIndex = 0;
    bool _replaying = false;
    std::uint64_t _startedBatches = 0;
    std::uint64_t _finishedBatch = 0;
};
