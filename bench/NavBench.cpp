// Navigation benchmarks on the crowd demo course: building its mesh, and one crowd update per
// agent with 8 and 64 agents running the course.

#include <benchmark/benchmark.h>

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
        for (int i = 0; i < 10 && !load->IsDone(); ++i) {
            engine.Step();
        }
        scene = engine.Scenes().GetSceneByPath(Course);
        if (scene == nullptr || load->Failed()) {
            throw std::runtime_error("cannot load " + std::string(Course) + ": " + load->Error());
        }
        scene->Find("Race")->SetActive(false);
        scene->Find("Player")->SetActive(false);
        for (int i = 1; i <= 8; ++i) {
            scene->Find("Enemy" + std::to_string(i))->SetActive(false);
        }
        settings = engine.Scenes().FindAll<engine::NavMeshSettings>().front();
    }
    static engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.contentDir = KNOCKABOUT_CONTENT_DIR;
        return config;
    }
};

void BM_NavMeshBuildStandardCourse(benchmark::State& state) {
    CourseEngine course;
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

/// Agents in rows on the start platform, sent to the finish area; back to the start on arrival.
void BM_CrowdUpdate(benchmark::State& state) {
    CourseEngine course;
    const int count = static_cast<int>(state.range(0));
    std::vector<engine::NavMeshAgent*> agents;
    std::vector<engine::Vector3> starts;
    for (int i = 0; i < count; ++i) {
        engine::GameObject& object = course.scene->CreateObject("Runner" + std::to_string(i));
        const engine::Vector3 start(-4.9f + 1.4f * static_cast<float>(i % 8), 0, -1.0f + 1.6f * (i / 8));
        object.GetTransform().SetPosition(start);
        auto& agent = object.AddComponent<engine::NavMeshAgent>();
        agent.SetRadius(0.4f);
        agent.SetSpeed(6.0f + 0.05f * static_cast<float>(i));
        agent.SetAcceleration(20);
        agent.SetDestination(
            {28.5f + static_cast<float>(i % 8), 0, 88.5f + 0.7f * static_cast<float>(i / 8)});
        agents.push_back(&agent);
        starts.push_back(start);
    }
    auto& system = course.engine.GetService<engine::detail::NavigationSystem>();
    int frame = 0;
    for (auto _ : state) {
        system.Update();
        if (++frame % 600 == 0) {  // every 10 s of course time, runners that arrived start over
            state.PauseTiming();
            for (int i = 0; i < count; ++i) {
                if (agents[i]->HasPath() && agents[i]->RemainingDistance() < 1.0f) {
                    const engine::Vector3 goal = agents[i]->Destination();
                    agents[i]->Warp(starts[i]);
                    agents[i]->SetDestination(goal);
                }
            }
            state.ResumeTiming();
        }
    }
    state.counters["agents"] = count;
    state.counters["per_agent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdUpdate)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
