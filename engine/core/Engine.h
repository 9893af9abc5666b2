#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

namespace engine {

class Component;
class GameObject;
class Object;
class RoutineScheduler;
class Scene;
class SceneManager;
class TypeRegistry;
class AssetDatabase;
struct ProjectSettings;

/// How an engine runs. Defaults suit tests: headless, fixed frame time, nothing on disk.
struct EngineConfig {
    /// Seconds per frame for `Step()`; a headless run uses it for every frame so runs repeat.
    /// [Limit: > 0]
    double frameTime = 1.0 / 60.0;
    /// Real time follows the wall clock (windowed runs); otherwise it advances with unscaled time.
    bool wallClock = false;
    /// Window focus and minimise reach the components (and pause the game). Off for scripted runs,
    /// which must not depend on what else happens on the desktop.
    bool followWindowState = true;
    /// Content folder (scenes, prefabs, assets, project.json); empty: none.
    std::string contentDir;
    /// Data folder for saved progress, logs and ids; empty: keep everything in memory.
    std::string dataDir;
    std::uint64_t seed = 0x5EED;
};

/// The moments of a frame at which engine modules hook in, in frame order.
enum class FramePhase {
    PlatformEvents,   ///< input, window, pause/focus, completed HTTP requests
    PhysicsAnimate,   ///< per physics step, after FixedUpdate and physics-step routines
    PhysicsSimulate,  ///< per physics step: world step, then trigger and contact callbacks
    PointerEvents,    ///< UI pointer events, before Update
    Animate,          ///< animators, after Update and frame routines
    Navigate,         ///< navigation agents
    AfterLateUpdate,  ///< follow cameras
    Render,           ///< window builds only
    SceneSteps,       ///< scene loading and unloading, after destruction
};

/// The parts of a frame that the frame timer measures, in frame order.
enum class FrameSection {
    Events,      ///< platform events and pending Starts
    Physics,     ///< every physics step of the frame: FixedUpdate, puppets, world step, contacts
    Update,      ///< UI pointer events, Update, routines waiting for a frame or for seconds
    Animate,     ///< animators
    Navigate,    ///< navigation agents
    LateUpdate,  ///< LateUpdate and follow cameras
    Render,      ///< window builds only
    EndOfFrame,  ///< end-of-frame routines, destruction, scene loading and unloading
};
inline constexpr std::size_t FrameSectionCount = static_cast<std::size_t>(FrameSection::EndOfFrame) + 1;

/// Wall seconds that one frame spent in each section (all zero while the timer is off).
struct FrameTimes {
    std::array<double, FrameSectionCount> sections{};
    double total = 0;
    /// CPU time the main thread spent on the frame; well below `total` when the thread waited
    /// (preempted by other processes, or blocked in a system call).
    double cpu = 0;
};

/// Base of the per-engine services that modules add (physics world, prefs, HTTP client, ...).
class Service {
public:
    virtual ~Service() = default;
};

/// One running world: scenes, time, random, routines, type registry, assets and the services of
/// the modules. One engine is current at a time (the facades use it); create a fresh one per test.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine; using a facade without one is a programmer error.
    static Engine& Current();
    static Engine* CurrentOrNull();

    const EngineConfig& Config() const { return _config; }
    TimeState& GetTime() { return _time; }
    const TimeState& GetTime() const { return _time; }
    RandomGenerator& GetRandom() { return _random; }
    SceneManager& Scenes() { return *_scenes; }
    TypeRegistry& Types() { return *_types; }
    AssetDatabase& Assets() { return *_assets; }
    const ProjectSettings& Project() const { return *_project; }
    RoutineScheduler& Routines() { return *_routines; }

    /// Runs one frame of `Config().frameTime` seconds.
    void Step();
    /// Runs one frame of `seconds` unscaled seconds. [Limit: >= 0, finite]
    void Step(double seconds);
    void StepFrames(int frames);
    /// Runs frames of the configured length until `seconds` of unscaled time have passed.
    void StepSeconds(double seconds);

    /// The module service of type T, created on first use as `T(Engine&)`; destroyed in reverse
    /// order of creation when the engine shuts down, after the scenes.
    template <class T>
    T& GetService() {
        auto it = _serviceIndex.find(std::type_index(typeid(T)));
        if (it != _serviceIndex.end()) {
            return static_cast<T&>(*_services[it->second]);
        }
        auto service = std::make_unique<T>(*this);
        T& ref = *service;
        _serviceIndex.emplace(std::type_index(typeid(T)), _services.size());
        _services.push_back(std::move(service));
        return ref;
    }
    template <class T>
    T* FindService() {
        auto it = _serviceIndex.find(std::type_index(typeid(T)));
        return it != _serviceIndex.end() ? static_cast<T*>(_services[it->second].get()) : nullptr;
    }

    /// Calls `handler` at `phase` of every frame, after handlers added earlier for that phase. An
    /// exception that escapes it is logged ("exception in frame.Phase: what") and the frame goes on.
    void OnPhase(FramePhase phase, std::function<void()> handler);

    /// Schedules destruction (see `engine::Destroy`).
    void ScheduleDestroy(Object& target, float delaySeconds);
    /// Schedules deactivation (see `engine::Deactivate`).
    void ScheduleDeactivate(GameObject& target, float delaySeconds);
    /// Queues `component`'s Start for the next start pass.
    void QueueStart(Component& component);
    /// Marks the per-frame dispatch lists for rebuilding from scratch (scenes changed).
    void InvalidateDispatch() {
        _dispatchDirty = true;
        _dispatchAllDirty = true;
        ++_structureVersion;
    }
    /// Marks them for rebuilding after a change inside the tree of `object`'s root (its objects,
    /// their components or order, or the root's place among the roots): the rebuild walks that
    /// tree again and reuses what it collected for the other roots.
    void InvalidateDispatch(const GameObject& object);

    /// Changes whenever an object or component comes or goes, or an object moves to another tree
    /// or scene (not on activation): lists of components gathered from the scenes hold while it
    /// stays the same.
    std::uint64_t StructureVersion() const { return _structureVersion; }

    /// Turns the frame timer on or off; off (the default) it costs one test per section.
    void SetFrameTiming(bool enabled) { _frameTiming = enabled; }
    /// The times of the last frame that ran with the timer on.
    const FrameTimes& LastFrameTimes() const { return _frameTimes; }

    /// Asks the main loop to end after this frame.
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

private:
    enum class Hook { FixedUpdate, Update, LateUpdate };

    void BeginFrame(double seconds);
    void RunPhase(FramePhase phase);
    void RunPendingStarts();
    void RunPhysicsSteps();
    void RunHook(Hook hook);
    void RebuildDispatch();
    struct DispatchSegment;
    /// The components collected for `root` at the last rebuild, if its tree has not changed
    /// since; `cursor` is where the search starts (roots mostly keep their order).
    const DispatchSegment* KeptSegment(const GameObject& root, std::size_t& cursor) const;
    void ProcessDestroys();
    /// With the timer on: books the time since the previous mark to `section`.
    void MarkSection(FrameSection section);

    struct PendingDestroy {
        Ref<Object> target;
        double dueTime;
        bool deactivate = false;  // SetActive(false) in place of destruction
    };
    /// Deactivates the target of `_pendingDestroys[index]` and drops its other deactivations.
    void RunDeactivation(std::size_t index);

    EngineConfig _config;
    TimeState _time;
    RandomGenerator _random;
    double _wallStart = 0;
    std::unique_ptr<ProjectSettings> _project;
    std::unique_ptr<TypeRegistry> _types;
    std::unique_ptr<AssetDatabase> _assets;
    std::unique_ptr<RoutineScheduler> _routines;
    std::unique_ptr<SceneManager> _scenes;
    std::vector<std::unique_ptr<Service>> _services;
    std::unordered_map<std::type_index, std::size_t> _serviceIndex;
    // Deques: a handler may add handlers (a service created lazily) without moving the running one.
    std::vector<std::deque<std::function<void()>>> _phaseHandlers;
    std::vector<Ref<Component>> _pendingStarts;
    std::vector<Ref<Component>> _startBatch;  // RunPendingStarts' storage between passes
    std::vector<PendingDestroy> _pendingDestroys;
    /// Per Hook, in scene and hierarchy order: the components whose type overrides that hook.
    std::array<std::vector<Component*>, 3> _dispatch;
    /// Each root's share of `_dispatch`: [begin, end) per Hook.
    struct DispatchSegment {
        const GameObject* root = nullptr;
        std::array<std::size_t, 3> begin{};
        std::array<std::size_t, 3> end{};
    };
    std::vector<DispatchSegment> _segments;
    // The rebuild fills these from the current lists, then trades them in; both keep their storage.
    std::array<std::vector<Component*>, 3> _nextDispatch;
    std::vector<DispatchSegment> _nextSegments;
    std::vector<Scene*> _dispatchScenes;  // RebuildDispatch's, kept between rebuilds
    /// Roots whose trees changed since the last rebuild; a fixed capacity, past which all count.
    std::vector<const GameObject*> _dirtyRoots;
    std::uint64_t _structureVersion = 0;
    bool _dispatchDirty = true;
    bool _dispatchAllDirty = true;
    bool _quitRequested = false;
    bool _frameTiming = false;
    FrameTimes _frameTimes;
    double _sectionStart = 0;
    double _cpuStart = 0;
};

}  // namespace engine
