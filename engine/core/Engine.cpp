#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iterator>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/Lifecycle.h"

namespace engine {

namespace {
Engine* current = nullptr;

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const char* PhaseName(FramePhase phase) {
    static constexpr const char* Names[] = {"PlatformEvents",  "PhysicsAnimate", "PhysicsSimulate",
                                            "PointerEvents",   "Animate",        "Navigate",
                                            "AfterLateUpdate", "Render",         "SceneSteps"};
    static_assert(std::size(Names) == static_cast<std::size_t>(FramePhase::SceneSteps) + 1);
    return Names[static_cast<std::size_t>(phase)];
}

constexpr std::uint8_t HookBits[] = {detail::FixedUpdateHook, detail::UpdateHook, detail::LateUpdateHook};

// Files each component under the hooks its type overrides.
void CollectComponents(const GameObject& object, std::array<std::vector<Component*>, 3>& out) {
    for (const auto& component : object.Components()) {
        const std::uint8_t hooks = detail::Lifecycle::FrameHooks(*component);
        for (std::size_t h = 0; h < out.size(); ++h) {
            if ((hooks & HookBits[h]) != 0) {
                out[h].push_back(component.get());
            }
        }
    }
    for (const auto& child : object.Children()) {
        CollectComponents(*child, out);
    }
}
}  // namespace

Engine::Engine(EngineConfig config)
    : _config(std::move(config)),
      _random(_config.seed),
      _wallStart(WallSeconds()),
      _phaseHandlers(static_cast<std::size_t>(FramePhase::SceneSteps) + 1) {
    _pendingDestroys.reserve(64);  // a race's timed removals and pool returns, without regrowth
    _dirtyRoots.reserve(32);
    if (!(_config.frameTime > 0.0 && std::isfinite(_config.frameTime))) {
        throw ArgumentOutOfRangeError("frameTime");  // a zero frame would never advance StepSeconds
    }
    if (current != nullptr) {
        throw InvalidOperationError("another engine is running; shut it down first");
    }
    current = this;
    try {
        _project = std::make_unique<ProjectSettings>(ProjectSettings::Load(_config.contentDir));
        _time.fixedDeltaTime = _project->fixedDeltaTime;
        _types = std::make_unique<TypeRegistry>();
        _assets = std::make_unique<AssetDatabase>(*this);
        _routines = std::make_unique<RoutineScheduler>(_time);
        _scenes = std::make_unique<SceneManager>(*this);
    } catch (...) {
        current = nullptr;  // no destructor runs for a half-built engine
        throw;
    }
}

Engine::~Engine() {
    // Scenes first: components may still use services and routines in their OnDestroy.
    _scenes->Shutdown();
    _pendingStarts.clear();
    _dispatch = {};
    _nextDispatch = {};
    _segments.clear();
    while (!_services.empty()) {
        _services.pop_back();
    }
    _scenes.reset();
    _assets.reset();
    _routines.reset();
    current = nullptr;
}

Engine& Engine::Current() {
    if (current == nullptr) {
        throw InvalidOperationError("no engine is running; create an engine::Engine first");
    }
    return *current;
}

Engine* Engine::CurrentOrNull() {
    return current;
}

void Engine::OnPhase(FramePhase phase, std::function<void()> handler) {
    _phaseHandlers[static_cast<std::size_t>(phase)].push_back(std::move(handler));
}

void Engine::Step() {
    Step(_config.frameTime);
}

void Engine::StepFrames(int frames) {
    for (int i = 0; i < frames && !_quitRequested; ++i) {
        Step();
    }
}

void Engine::StepSeconds(double seconds) {
    const double end = _time.unscaledTime + seconds - 1e-9;
    while (_time.unscaledTime < end && !_quitRequested) {
        Step();
    }
}

// The frame, phase by phase; see docs/engine.md for what each phase holds.
void Engine::Step(double seconds) {
    if (!(seconds >= 0.0 && std::isfinite(seconds))) {
        throw ArgumentOutOfRangeError("seconds");
    }
    if (_frameTiming) {
        _sectionStart = WallSeconds();
        _cpuStart = ThreadCpuSeconds();
    }
    BeginFrame(seconds);
    RunPhase(FramePhase::PlatformEvents);
    RunPendingStarts();
    MarkSection(FrameSection::Events);
    RunPhysicsSteps();
    MarkSection(FrameSection::Physics);
    RunPhase(FramePhase::PointerEvents);
    RunHook(Hook::Update);
    _routines->Resume(WaitKind::NextFrame);
    MarkSection(FrameSection::Update);
    RunPhase(FramePhase::Animate);
    MarkSection(FrameSection::Animate);
    RunPhase(FramePhase::Navigate);
    MarkSection(FrameSection::Navigate);
    RunHook(Hook::LateUpdate);
    RunPhase(FramePhase::AfterLateUpdate);
    MarkSection(FrameSection::LateUpdate);
    RunPhase(FramePhase::Render);
    MarkSection(FrameSection::Render);
    _routines->Resume(WaitKind::EndOfFrame);
    ProcessDestroys();
    _scenes->ProcessOperations();
    RunPhase(FramePhase::SceneSteps);
    MarkSection(FrameSection::EndOfFrame);
}

void Engine::MarkSection(FrameSection section) {
    if (!_frameTiming) {
        return;
    }
    // The CPU clock is read inside the wall clock's span, so that the CPU time stays within it.
    if (section == FrameSection::EndOfFrame) {
        _frameTimes.cpu = ThreadCpuSeconds() - _cpuStart;
    }
    const double now = WallSeconds();
    _frameTimes.sections[static_cast<std::size_t>(section)] = now - _sectionStart;
    _sectionStart = now;
    if (section == FrameSection::EndOfFrame) {
        _frameTimes.total = 0;
        for (const double s : _frameTimes.sections) {
            _frameTimes.total += s;
        }
    }
}

void Engine::BeginFrame(double seconds) {
    ++_time.frameCount;
    _time.unscaledDeltaTime = static_cast<float>(seconds);
    _time.deltaTime = std::min(static_cast<float>(seconds), _time.maximumDeltaTime) * _time.timeScale;
    _time.frameDeltaTime = _time.deltaTime;
    _time.unscaledTime += seconds;
    _time.gameTime += _time.deltaTime;
    _time.realTime = _config.wallClock ? WallSeconds() - _wallStart : _time.unscaledTime;
}

void Engine::RunPhase(FramePhase phase) {
    // A failing module must not leave the frame half run (e.g. stuck inside a physics step).
    auto& handlers = _phaseHandlers[static_cast<std::size_t>(phase)];
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        try {
            handlers[i]();
        } catch (...) {
            detail::Lifecycle::LogException("frame", PhaseName(phase), std::current_exception());
        }
    }
}

void Engine::QueueStart(Component& component) {
    _pendingStarts.emplace_back(&component);
}

void Engine::RunPendingStarts() {
    // Components that come alive inside a Start also start in this pass.
    // The batch trades storage with the queue, so that neither gives its storage up.
    std::vector<Ref<Component>> batch;
    while (!_pendingStarts.empty()) {
        batch.swap(_startBatch);
        batch.swap(_pendingStarts);
        for (const auto& ref : batch) {
            if (Component* component = ref.Get()) {
                detail::Lifecycle::RunStart(*component);
            }
        }
        batch.clear();
        batch.swap(_startBatch);
    }
}

void Engine::RunPhysicsSteps() {
    _time.fixedAccumulator += _time.deltaTime;
    const double step = _time.fixedDeltaTime;
    while (_time.fixedAccumulator + 1e-7 >= step) {
        _time.fixedAccumulator -= step;
        ++_time.physicsStepCount;
        _time.fixedTime += step;
        _time.inFixedStep = true;
        _time.deltaTime = _time.fixedDeltaTime;
        RunHook(Hook::FixedUpdate);
        _routines->Resume(WaitKind::NextPhysicsStep);
        RunPhase(FramePhase::PhysicsAnimate);
        RunPhase(FramePhase::PhysicsSimulate);
        _time.inFixedStep = false;
        _time.deltaTime = _time.frameDeltaTime;
    }
}

void Engine::InvalidateDispatch(const GameObject& object) {
    _dispatchDirty = true;
    ++_structureVersion;
    if (_dispatchAllDirty) {
        return;  // e.g. while a scene loads
    }
    const GameObject* root = &object;
    while (root->Parent() != nullptr) {
        root = root->Parent();
    }
    if (std::find(_dirtyRoots.begin(), _dirtyRoots.end(), root) != _dirtyRoots.end()) {
        return;
    }
    if (_dirtyRoots.size() == _dirtyRoots.capacity()) {
        _dispatchAllDirty = true;  // many trees changed: walk them all rather than grow the list
        return;
    }
    _dirtyRoots.push_back(root);
}

const Engine::DispatchSegment* Engine::KeptSegment(const GameObject& root, std::size_t& cursor) const {
    if (_dispatchAllDirty || std::find(_dirtyRoots.begin(), _dirtyRoots.end(), &root) != _dirtyRoots.end()) {
        return nullptr;
    }
    if (cursor < _segments.size() && _segments[cursor].root == &root) {
        return &_segments[cursor++];
    }
    for (std::size_t i = 0; i < _segments.size(); ++i) {
        if (_segments[i].root == &root) {
            cursor = i + 1;
            return &_segments[i];
        }
    }
    return nullptr;  // a new root
}

// A root whose tree did not change gets its components from the last lists, in the order it
// collected them; the others are walked again. A root removed since is simply not met; one made
// since (possibly where a removed one lived) marked itself changed.
void Engine::RebuildDispatch() {
    for (auto& list : _nextDispatch) {
        list.clear();
    }
    _nextSegments.clear();
    _scenes->LoadedScenes(_dispatchScenes);
    std::size_t cursor = 0;
    for (Scene* scene : _dispatchScenes) {
        for (const auto& root : scene->RootObjects()) {
            DispatchSegment segment{root.get(), {}, {}};
            for (std::size_t h = 0; h < _nextDispatch.size(); ++h) {
                segment.begin[h] = _nextDispatch[h].size();
            }
            if (const DispatchSegment* kept = KeptSegment(*root, cursor)) {
                for (std::size_t h = 0; h < _nextDispatch.size(); ++h) {
                    const auto from = _dispatch[h].begin();
                    _nextDispatch[h].insert(_nextDispatch[h].end(),
                                            from + static_cast<std::ptrdiff_t>(kept->begin[h]),
                                            from + static_cast<std::ptrdiff_t>(kept->end[h]));
                }
            } else {
                CollectComponents(*root, _nextDispatch);
            }
            for (std::size_t h = 0; h < _nextDispatch.size(); ++h) {
                segment.end[h] = _nextDispatch[h].size();
            }
            _nextSegments.push_back(segment);
        }
    }
    std::swap(_dispatch, _nextDispatch);
    std::swap(_segments, _nextSegments);
    // The spare lists grow with the live ones, so that a later rebuild of the same size allocates
    // nothing (the first rebuild of a race must not be the one that sizes them).
    for (std::size_t h = 0; h < _dispatch.size(); ++h) {
        _nextDispatch[h].reserve(_dispatch[h].capacity());
    }
    _nextSegments.reserve(_segments.capacity());
    _dirtyRoots.clear();
    _dispatchAllDirty = false;
    _dispatchDirty = false;
}

void Engine::RunHook(Hook hook) {
    if (_dispatchDirty) {
        RebuildDispatch();
    }
    // Components added during the pass wait for the next one (they have not started yet). The list
    // is not changed during the pass: additions and removals only mark it for rebuilding.
    const std::vector<Component*>& list = _dispatch[static_cast<std::size_t>(hook)];
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component& c = *list[i];
        if (!detail::Lifecycle::Dispatchable(c)) {
            continue;
        }
        switch (hook) {
            case Hook::FixedUpdate:
                detail::Lifecycle::Invoke(c, "FixedUpdate", [&] { c.FixedUpdate(); });
                break;
            case Hook::Update:
                detail::Lifecycle::Invoke(c, "Update", [&] { c.Update(); });
                break;
            case Hook::LateUpdate:
                detail::Lifecycle::Invoke(c, "LateUpdate", [&] { c.LateUpdate(); });
                break;
        }
    }
}

void Engine::ScheduleDestroy(Object& target, float delaySeconds) {
    if (delaySeconds <= 0.0f) {
        if (auto* object = dynamic_cast<GameObject*>(&target)) {
            for (Component* c : object->GetComponentsInChildren<Component>(true)) {
                detail::Lifecycle::MarkDestroyPending(*c);
            }
        } else if (auto* component = dynamic_cast<Component*>(&target)) {
            detail::Lifecycle::MarkDestroyPending(*component);
        }
    }
    _pendingDestroys.push_back({Ref<Object>(&target), _time.gameTime + std::max(0.0f, delaySeconds)});
}

void Engine::ScheduleDeactivate(GameObject& target, float delaySeconds) {
    _pendingDestroys.push_back({Ref<Object>(&target), _time.gameTime + std::max(0.0f, delaySeconds), true});
}

void Engine::RunDeactivation(std::size_t index) {
    Object* target = _pendingDestroys[index].target.Get();
    for (PendingDestroy& pending : _pendingDestroys) {
        if (pending.deactivate && pending.target.Get() == target) {
            pending.target.Reset();
        }
    }
    // The lists hold inactive objects' components too (the pass skips them): nothing to rebuild.
    static_cast<GameObject*>(target)->SetActive(false);
}

void Engine::ProcessDestroys() {
    // Destroy calls made by OnDestroy hooks are handled in this same pass.
    for (std::size_t i = 0; i < _pendingDestroys.size(); ++i) {
        if (_pendingDestroys[i].dueTime > _time.gameTime + TimeEpsilon) {
            continue;
        }
        if (_pendingDestroys[i].deactivate) {
            if (_pendingDestroys[i].target.Get() != nullptr) {
                RunDeactivation(i);
            }
            continue;
        }
        Object* target = _pendingDestroys[i].target.Get();
        _pendingDestroys[i].target.Reset();
        if (auto* object = dynamic_cast<GameObject*>(target)) {
            detail::Lifecycle::RunDestroyHooks(*object);
            Scene::DeleteObject(*object);
        } else if (auto* component = dynamic_cast<Component*>(target)) {
            detail::Lifecycle::RunDestroyHooks(*component);
            Scene::DeleteComponent(*component);  // each marks the lists for rebuilding
        }
    }
    std::erase_if(_pendingDestroys, [](const PendingDestroy& p) { return p.target.IsMissing(); });
}

}  // namespace engine
