// Race benchmarks: a standard race frame (the player and seven opponents with active puppets, two
// cannons firing fruit bombs) against the bare Bullet step of the same bodies, the same race with
// more racers, and the load of every level of the level list.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/BareBullet.h"
#include "bench/race/BareRaceWorld.h"
#include "bench/race/LevelLoads.h"
#include "bench/race/RaceCourse.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr int WarmFrames = 30;         // half a second: paths found, puppets settled, first shots
constexpr int MeasuredFrames = 360;    // six seconds of racing at 60 frames per second
constexpr int BareWarmFrames = 30;     // the bare world finds its pairs before it is timed
constexpr int SteadyWarmFrames = 720;  // twelve seconds: the first bombs (8 s lifetime) came back

/// CPU seconds of every thread of the process so far.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// The course of `racers`, started and warmed up; null (with the error reported) when it fails.
std::unique_ptr<racebench::RaceCourse> StartedCourse(
    benchmark::State& state, int racers,
    racebench::RaceCourse::Opponents opponents = racebench::RaceCourse::Opponents::SecondGeneration,
    int warmFrames = WarmFrames) {
    try {
        auto course = std::make_unique<racebench::RaceCourse>(racers, opponents);
        course->Start(warmFrames);
        return course;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return nullptr;
    }
}

// One whole headless frame of the race (physics steps, puppets, animation, navigation, particles),
// for the standard field of 8 racers and larger ones; `per_racer` is the frame divided by the field.
void RunRaceFrames(benchmark::State& state, racebench::RaceCourse::Opponents opponents,
                   int warmFrames = WarmFrames) {
    const int racers = static_cast<int>(state.range(0));
    const std::unique_ptr<racebench::RaceCourse> course = StartedCourse(state, racers, opponents, warmFrames);
    if (course == nullptr) {
        return;
    }
    const int stepsBefore = course->PhysicsSteps();
    const bool trace = std::getenv("KNOCKABOUT_TRACE_ALLOCATIONS") != nullptr;
    knockabout::TraceAllocations(trace);
    const knockabout::AllocationScope allocations;
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        course->Frame();
    }
    const double cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    const knockabout::AllocationTally allocated = allocations.Tally();
    knockabout::TraceAllocations(false);
    if (trace) {
        knockabout::PrintAllocationStacks();
    }
    const std::string problem = course->CheckRunning();
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["per_racer"] =
        benchmark::Counter(frames * racers, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Energy: CPU milliseconds of the whole process per second of play (frames of the game's 1/60 s).
    state.counters["cpu_ms_per_s"] = cpuSeconds * 1e3 / (frames * course->GetEngine().Config().frameTime);
    state.counters["steps_per_frame"] = (course->PhysicsSteps() - stepsBefore) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocated.count) / frames;
    state.counters["alloc_bytes_per_frame"] = static_cast<double>(allocated.bytes) / frames;
    state.counters["bodies"] = course->Bodies();
    state.counters["bombs"] = course->LiveBombs();
    state.counters["components"] = course->Components();
    state.counters["puppets_active"] = course->PuppetStates().active;
    state.counters["puppets_down"] = course->PuppetStates().down;
    state.counters["puppets_resting"] = course->PuppetStates().resting;
}

void BM_RaceFrame(benchmark::State& state) {
    RunRaceFrames(state, racebench::RaceCourse::Opponents::SecondGeneration);
}
BENCHMARK(BM_RaceFrame)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Iterations(MeasuredFrames)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

// The standard race after its first twelve seconds: the cannons fire bombs that came back from
// their pools, so a steady frame's allocations show (none expected).
void BM_RaceFrameSteady(benchmark::State& state) {
    RunRaceFrames(state, racebench::RaceCourse::Opponents::SecondGeneration, SteadyWarmFrames);
}
BENCHMARK(BM_RaceFrameSteady)
    ->Arg(8)
    ->Iterations(MeasuredFrames)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

// The same race with first-generation opponents (Enemy on a navigation agent, its puppet active
// from the start) beside the second-generation player.
void BM_RaceFrameFirstGeneration(benchmark::State& state) {
    RunRaceFrames(state, racebench::RaceCourse::Opponents::FirstGeneration);
}
BENCHMARK(BM_RaceFrameFirstGeneration)
    ->Arg(8)
    ->Iterations(MeasuredFrames)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

/// One engine frame, then the bare world's steps for it; the engine's seconds and the bare ones.
struct FramePair {
    double engine = 0;
    double bare = 0;
};

FramePair StepBoth(racebench::RaceCourse& course, racebench::BareRaceWorld& bare) {
    using Clock = std::chrono::steady_clock;
    const int stepsBefore = course.PhysicsSteps();
    const auto start = Clock::now();
    course.Frame();
    const auto engineEnd = Clock::now();
    bare.Follow();
    const auto bareStart = Clock::now();
    bare.Step(course.PhysicsSteps() - stepsBefore);
    const auto end = Clock::now();
    return {std::chrono::duration<double>(engineEnd - start).count(),
            std::chrono::duration<double>(end - bareStart).count()};
}

/// p99 over p50 of `seconds` (reordered in place); 0 for an empty list.
double SpreadOf(std::vector<double>& seconds) {
    if (seconds.empty()) {
        return 0;
    }
    const auto at = [&seconds](double fraction) {
        const auto n = static_cast<std::ptrdiff_t>(fraction * static_cast<double>(seconds.size() - 1));
        std::nth_element(seconds.begin(), seconds.begin() + n, seconds.end());
        return seconds[static_cast<std::size_t>(n)];
    };
    const double p50 = at(0.5);
    return p50 > 0 ? at(0.99) / p50 : 0;
}

/// Why the bare world does not match the engine's, or empty.
std::string CheckMirror(racebench::RaceCourse& course, const racebench::BareRaceWorld& bare) {
    if (bare.Bodies() != course.Bodies() || bare.Joints() != course.Joints()) {
        return "the bare world has " + std::to_string(bare.Bodies()) + " bodies and " +
               std::to_string(bare.Joints()) + " joints, the engine " + std::to_string(course.Bodies()) +
               " and " + std::to_string(course.Joints());
    }
    return course.CheckRunning();
}

// Both worlds in one run, frame for frame, so that load from other jobs falls on both alike. The
// engine figure (the reported time) is the whole frame; the bare one takes the same physics steps.
void BM_RaceFrameVsBare(benchmark::State& state) {
    const int racers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const std::unique_ptr<racebench::RaceCourse> course = StartedCourse(state, racers);
        if (course == nullptr) {
            return;
        }
        racebench::BareRaceWorld bare(course->GetEngine());
        for (int i = 0; i < BareWarmFrames; ++i) {
            StepBoth(*course, bare);
        }
        FramePair total;
        // Frames with a physics step, both sides: how much of the frame's spread the step brings.
        std::vector<double> engineSteps;
        std::vector<double> bareSteps;
        engineSteps.reserve(MeasuredFrames);
        bareSteps.reserve(MeasuredFrames);
        double pairs = 0;
        double contacts = 0;
        double drift = 0;
        for (int i = 0; i < MeasuredFrames; ++i) {
            const FramePair frame = StepBoth(*course, bare);
            total.engine += frame.engine;
            total.bare += frame.bare;
            if (frame.bare > 0) {
                engineSteps.push_back(frame.engine);
                bareSteps.push_back(frame.bare);
            }
            pairs += bare.Pairs();
            contacts += bare.Contacts();
            drift += bare.Drift();
        }
        const std::string problem = CheckMirror(*course, bare);
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        state.SetIterationTime(total.engine / MeasuredFrames);
        bench::ReportEngineVsBare(state, total.engine, total.bare, MeasuredFrames);
        state.counters["per_racer_us"] = total.engine / MeasuredFrames / racers * 1e6;
        state.counters["bare_per_racer_us"] = total.bare / MeasuredFrames / racers * 1e6;
        state.counters["bodies"] = bare.Bodies();
        state.counters["joints"] = bare.Joints();
        state.counters["statics"] = bare.StaticObjects();
        state.counters["awake"] = bare.Awake();
        state.counters["pairs_per_racer"] = pairs / MeasuredFrames / racers;
        state.counters["contacts_per_racer"] = contacts / MeasuredFrames / racers;
        state.counters["drift_mm"] = drift / MeasuredFrames * 1e3;
        state.counters["engine_step_p99_p50"] = SpreadOf(engineSteps);
        state.counters["bare_step_p99_p50"] = SpreadOf(bareSteps);
    }
}
BENCHMARK(BM_RaceFrameVsBare)
    ->Arg(8)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
// The largest field: whether the bare step grows per racer as the engine frame does.
BENCHMARK(BM_RaceFrameVsBare)
    ->Arg(64)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

/// "scenes/levels/level1.scene.json" -> "level1".
std::string LevelName(const std::string& path) {
    const std::string file = path.substr(path.find_last_of('/') + 1);
    return file.substr(0, file.find('.'));
}

/// Every level of `game`, each loaded cold and warm; the counters of each load and, as the
/// iteration time, the sum of the cold loads. With `baked` every load must have read its baked
/// navigation mesh file, without it none may have.
void LoadEveryLevel(benchmark::State& state, racebench::LevelLoads& game, bool baked) {
    for (auto _ : state) {
        double total = 0;
        try {
            for (const std::string& level : game.Levels()) {
                for (const bool cold : {true, false}) {
                    const racebench::LevelLoads::Load load = game.LoadLevel(level, cold);
                    game.Unload(level);
                    if (load.baked != baked) {
                        state.SkipWithError(
                            (level + (baked ? " did not read" : " read") + " a baked mesh").c_str());
                        return;
                    }
                    const std::string name = LevelName(level) + (cold ? "_cold" : "");
                    state.counters[name + "_ms"] = load.seconds * 1e3;
                    state.counters[name + "_frames"] = load.frames;
                    state.counters[name + "_nav_ms"] = load.navSeconds * 1e3;
                    total += cold ? load.seconds : 0;
                }
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        state.SetIterationTime(total);
    }
    state.counters["levels"] = static_cast<double>(game.Levels().size());
}

/// The game booted to its level loader; with `baked`, every level's mesh baked first.
std::unique_ptr<racebench::LevelLoads> BootedGame(benchmark::State& state, bool baked) {
    try {
        auto game = std::make_unique<racebench::LevelLoads>();
        for (const std::string& level : game->Levels()) {
            if (baked) {
                game->Bake(level);
            } else {
                game->Unbake(level);
            }
        }
        return game;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return nullptr;
    }
}

// Every level of the level list, file to first frame, behind the preload scene. "cold" empties the
// asset cache first (every prefab read and parsed again, as for the first level after boot);
// without it the level's prefabs are cached from its previous load. Unloads are not timed. The
// navigation mesh is built from the level's colliders as it wakes.
void BM_LevelLoad(benchmark::State& state) {
    if (const auto game = BootedGame(state, false)) {
        LoadEveryLevel(state, *game, false);
    }
}
BENCHMARK(BM_LevelLoad)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The same loads with each level's navigation mesh baked beside its scene (in the scratch content,
// as `navmesh-baker` writes it): the mesh is read from the file instead of built.
void BM_LevelLoadBaked(benchmark::State& state) {
    if (const auto game = BootedGame(state, true)) {
        LoadEveryLevel(state, *game, true);
    }
}
BENCHMARK(BM_LevelLoadBaked)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
