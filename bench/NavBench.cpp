// Navigation benchmarks on the crowd demo course: building its mesh, and one crowd update per
// agent with 8 and 64 agents running the course, and the crowd settings compared.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "engine/EngineModules.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/detail/NavigationSystem.h"
#include "engine/nav/detail/SceneGeometry.h"
#include "game/GameTypes.h"

namespace {

constexpr const char* Course = "scenes/demo/crowd.scene.json";

/// A headless engine with the crowd demo course loaded (its own race starter switched off).
struct CourseEngine {
    engine::Engine engine;
    engine::Scene* scene = nullptr;
    engine::NavMeshSettings* settings = nullptr;

    CourseEngine() : engine(Config()) {
        engine::Log::SetConsole(false);
        engine::InstallModules(engine);
        RegisterGameTypes(engine.Types());
        auto load = engine.Scenes().LoadSceneAsync(Course);
        // The load completes while the engine steps, so up to 10 frames are run for it. Without a
        // scene after that, the constructor throws.
        for (int i = 0; i < 10 && !load->IsDone(); ++i) {
            engine.Step();
        }
        scene = engine.Scenes().GetSceneByPath(Course);
        if (scene == nullptr || load->Failed()) {
            throw std::runtime_error("cannot load " + std::string(Course) + ": " + load->Error());
        }
        // Switches off the course's own racers so that the runners a benchmark adds are the ones
        // measured. The scene must contain all these names, because each result of Find is used
        // directly.
        scene->Find("Race")->SetActive(false);
        scene->Find("Player")->SetActive(false);
        for (int i = 1; i <= 8; ++i) {
            scene->Find("Enemy" + std::to_string(i))->SetActive(false);
        }
        // Needs at least one NavMeshSettings in the loaded scene; the first found serves all the
        // benchmarks here.
        settings = engine.Scenes().FindAll<engine::NavMeshSettings>().front();
    }
    // Static because the constructor calls it in its initialiser list, before the engine member
    // exists.
    static engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.contentDir = KNOCKABOUT_CONTENT_DIR;
        return config;
    }
};

void BM_NavMeshBuildStandardCourse(benchmark::State& state) {
    CourseEngine course;
    // Colliders are collected once, ahead of the loop, so the timing covers the mesh build alone.
    const engine::NavGeometry geometry =
        engine::detail::CollectStaticGeometry(*course.scene, course.settings->WalkableLayers());
    int polygons = 0;
    for (auto _ : state) {
        engine::NavMeshBuildResult result = engine::BuildNavMeshData(
            geometry, course.settings->OffMeshLinks(), course.settings->BuildSettings());
        polygons = result.polygonCount;
        benchmark::DoNotOptimize(result.data.data());
    }
    state.counters["triangles"] = geometry.TriangleCount();
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBuildStandardCourse)->Unit(benchmark::kMillisecond);

/// The whole rebuild a scene does when it wakes: collect colliders, build, load into Detour, attach.
void BM_NavMeshRebuildFromScene(benchmark::State& state) {
    CourseEngine course;
    for (auto _ : state) {
        benchmark::DoNotOptimize(course.settings->Rebuild());
    }
}
BENCHMARK(BM_NavMeshRebuildFromScene)->Unit(benchmark::kMillisecond);

/// Agents in rows on the start platform, sent to the finish area, back to the start on arrival.
struct Runners {
    static constexpr float Radius = 0.4f;
    std::vector<engine::NavMeshAgent*> agents;
    std::vector<engine::Vector3> starts;

    Runners(CourseEngine& course, int count) {
        for (int i = 0; i < count; ++i) {
            engine::GameObject& object = course.scene->CreateObject("Runner" + std::to_string(i));
            // Rows of eight, with integer division giving the row: runner 10 is in column 2 of row
            // 1, so it starts at x = -4.9 + 2.8 = -2.1 and z = -1.0 + 1.6 = 0.6.
            const engine::Vector3 start(-4.9f + 1.4f * static_cast<float>(i % 8), 0, -1.0f + 1.6f * (i / 8));
            object.GetTransform().SetPosition(start);
            auto& agent = object.AddComponent<engine::NavMeshAgent>();
            agent.SetRadius(Radius);
            // Each runner is slightly faster than the one before, from 6.0 for the first to 9.15
            // for the 64th, so the field does not move in step.
            agent.SetSpeed(6.0f + 0.05f * static_cast<float>(i));
            agent.SetAcceleration(20);
            // Goals form a grid too, one spot per runner: runner 10 heads for x = 30.5, z = 89.2.
            agent.SetDestination(
                {28.5f + static_cast<float>(i % 8), 0, 88.5f + 0.7f * static_cast<float>(i / 8)});
            agents.push_back(&agent);
            starts.push_back(start);
        }
    }
    /// Every 10 s of course time, runners that arrived start over.
    void Restart(int frame) {
        // 600 frames make 10 s at 60 frames a second.
        if (frame % 600 != 0) {
            return;
        }
        for (std::size_t i = 0; i < agents.size(); ++i) {
            if (agents[i]->HasPath() && agents[i]->RemainingDistance() < 1.0f) {
                // The goal is copied before the warp and set again afterwards, so the runner sets
                // off from its start towards the same finish spot.
                const engine::Vector3 goal = agents[i]->Destination();
                agents[i]->Warp(starts[i]);
                agents[i]->SetDestination(goal);
            }
        }
    }
};

void BM_CrowdUpdate(benchmark::State& state) {
    CourseEngine course;
    const int count = static_cast<int>(state.range(0));
    Runners runners(course, count);
    auto& system = course.engine.GetService<engine::detail::NavigationSystem>();
    int frame = 0;
    for (auto _ : state) {
        // Calls the navigation system directly instead of stepping the engine, which keeps the
        // other systems out of the figure.
        system.Update();
        // Repeats the test made in Restart so that the timer is paused only on frames that may
        // move runners; pausing has a cost of its own.
        if (++frame % 600 == 0) {
            state.PauseTiming();
            runners.Restart(frame);
            state.ResumeTiming();
        }
    }
    state.counters["agents"] = count;
    // The inverted rate is seconds per agent update: 1,000 iterations with 64 agents in 0.64 s
    // give 10 µs.
    state.counters["per_agent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdUpdate)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

/// Crowd settings compared on the same 30 s of running: avoidance samples and neighbour range.
struct CrowdVariant {
    const char* name;
    engine::CrowdSettings settings;
};
// The benchmark's second argument indexes this table, and the name becomes the label of the
// result. Rows vary the values of the first: depth2 lowers the third, divs5 the first, and range8
// and range6 the fourth.
const CrowdVariant CrowdVariants[] = {
    {"current", {7, 2, 3, 12}},  {"depth2", {7, 2, 2, 12}}, {"divs5_depth2", {5, 2, 2, 12}},
    {"range8", {7, 2, 3, 8}},    {"range6", {7, 2, 3, 6}},  {"divs5_depth2_range8", {5, 2, 2, 8}},
    {"coarsest", {1, 1, 1, 12}},
};

/// Pairs of agents closer than their two radii (overlapping bodies) and how deep, this frame.
void CountOverlaps(const Runners& runners, int& pairs, double& depth) {
    const std::size_t n = runners.agents.size();
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Vector3 a = runners.agents[i]->GetTransform().Position();
        // Starting at i + 1 visits each pair once and never compares a runner with itself.
        for (std::size_t j = i + 1; j < n; ++j) {
            const engine::Vector3 b = runners.agents[j]->GetTransform().Position();
            const float dx = a.x - b.x;
            const float dz = a.z - b.z;
            // Measured on the ground plane: with radii of 0.4, centres 0.5 apart overlap by 0.3.
            // The height test below leaves out runners passing above one another.
            const float gap = 2 * Runners::Radius - std::sqrt(dx * dx + dz * dz);
            if (gap > 0 && std::fabs(a.y - b.y) < 1.0f) {
                ++pairs;
                depth += gap;
            }
        }
    }
}

// Time per frame (crowd update only), overlapping pairs per agent-frame (x1000) and their mean
// depth, and how far the field got (arrivals), for each variant of the settings.
void BM_CrowdSettings(benchmark::State& state) {
    constexpr int Frames = 1800;
    const CrowdVariant& variant = CrowdVariants[state.range(1)];
    state.SetLabel(variant.name);
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // A new course for each variant, so no run inherits positions or crowd state from another.
        CourseEngine course;
        auto& system = course.engine.GetService<engine::detail::NavigationSystem>();
        system.SetCrowdSettings(variant.settings);
        Runners runners(course, count);
        double seconds = 0;
        int overlaps = 0;
        double depth = 0;
        int arrivals = 0;
        for (int frame = 1; frame <= Frames; ++frame) {
            // The clock spans the update alone; counting overlaps and restarting runners stay
            // outside the measured time.
            const auto start = std::chrono::steady_clock::now();
            system.Update();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            CountOverlaps(runners, overlaps, depth);
            // Arrivals are counted before Restart sends those runners back. With checks at frames
            // 600, 1200 and 1800, a runner can count at most three times.
            if (frame % 600 == 0) {
                for (const engine::NavMeshAgent* agent : runners.agents) {
                    arrivals += agent->HasPath() && agent->RemainingDistance() < 1.0f ? 1 : 0;
                }
                runners.Restart(frame);
            }
        }
        // Reports the mean frame, not the whole run: 0.18 s over 1,800 frames is 100 µs, or 12.5
        // µs per agent with 8 agents.
        state.SetIterationTime(seconds / Frames);
        state.counters["per_agent_us"] = seconds / Frames / count * 1e6;
        state.counters["overlaps_per_1k"] = 1000.0 * overlaps / (static_cast<double>(Frames) * count);
        // Mean depth per overlapping pair, converted from metres; the test avoids dividing by zero
        // when no pair overlapped.
        state.counters["overlap_depth_cm"] = overlaps > 0 ? 100 * depth / overlaps : 0;
        state.counters["arrivals"] = arrivals;
    }
}
// Three agent counts times seven variants give 21 runs. One iteration is enough, as it already
// averages 1,800 frames, and the manual time replaces the library's own clock, which would include
// loading the course.
BENCHMARK(BM_CrowdSettings)
    ->ArgsProduct({{8, 32, 64},
                   benchmark::CreateDenseRange(0, static_cast<int>(std::size(CrowdVariants)) - 1, 1)})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
