// Animator cost per frame: 64 racer models (19 bones, 2 property tracks each on most) running their
// controller, with cross-fades going on, and the same racers stepped through a whole engine frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/EngineModules.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/GameTypes.h"

namespace {

constexpr int RacerCount = 64;

struct Racers {
    std::unique_ptr<engine::Engine> engine;
    std::vector<engine::Animator*> animators;
};

// The racers start in different states and keep switching between running and idling, so the
// measured frames include state machine work and cross-fades, not only sampling.
Racers MakeRacers() {
    engine::Log::SetConsole(false);
    engine::EngineConfig config;
    config.contentDir = KNOCKABOUT_CONTENT_DIR;
    Racers racers{std::make_unique<engine::Engine>(config), {}};
    engine::InstallModules(*racers.engine);
    RegisterGameTypes(racers.engine->Types());
    racers.engine->Scenes().CreateScene("Bench");
    std::string error;
    auto prefab = racers.engine->Assets().LoadAs<engine::PrefabAsset>("prefabs/racer.prefab.json", &error);
    if (!prefab) {
        throw std::runtime_error(error);
    }
    for (int i = 0; i < RacerCount; ++i) {
        engine::GameObject& racer = engine::Instantiate(prefab->Root());
        auto* animator = racer.GetComponent<engine::Animator>();
        animator->SetBool("IsIdle", i % 3 == 0);
        if (i % 8 == 7) {
            animator->Play("VictoryAnimation");
        }
        racers.animators.push_back(animator);
    }
    racers.engine->StepFrames(2);
    return racers;
}

void Toggle(Racers& racers, int frame) {
    if (frame % 30 == 0) {
        for (std::size_t i = 0; i < racers.animators.size(); ++i) {
            racers.animators[i]->SetBool("IsIdle", (frame / 30 + static_cast<int>(i)) % 2 == 0);
        }
    }
}

void BM_Animate64Racers(benchmark::State& state) {
    Racers racers = MakeRacers();
    int frame = 0;
    for (auto _ : state) {
        Toggle(racers, ++frame);
        for (engine::Animator* animator : racers.animators) {
            animator->Advance(1.0f / 60);
        }
    }
    state.SetItemsProcessed(state.iterations() * RacerCount);
}
BENCHMARK(BM_Animate64Racers)->Unit(benchmark::kMicrosecond);

void BM_Frame64Racers(benchmark::State& state) {
    Racers racers = MakeRacers();
    int frame = 0;
    for (auto _ : state) {
        Toggle(racers, ++frame);
        racers.engine->Step();
    }
    state.SetItemsProcessed(state.iterations() * RacerCount);
}
BENCHMARK(BM_Frame64Racers)->Unit(benchmark::kMicrosecond);

}  // namespace
