// Per-frame cost: an engine stepping 1,000 components with a small Update, against an empty one.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

constexpr int ObjectCount = 100;
constexpr int ComponentsPerObject = 10;

/// Accumulates game time and nudges its object along its velocity each frame.
class Spinner : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<Spinner>& t) {
        t.Field("_velocity", &Spinner::_velocity).Field("_elapsed", &Spinner::_elapsed);
    }

    void Update() override {
        const float dt = engine::Time::DeltaTime();
        _elapsed += dt;
        engine::Transform& transform = GetTransform();
        transform.SetLocalPosition(transform.LocalPosition() + _velocity * dt);
    }

private:
    engine::Vector3 _velocity{0.01f, 0, 0.02f};
    float _elapsed = 0;
};

std::unique_ptr<engine::Engine> MakeEngine() {
    engine::Log::SetConsole(false);
    auto engine = std::make_unique<engine::Engine>();
    engine->Types().Register<Spinner>("Bench.Spinner");
    return engine;
}

// Runs frames of the configured length; the first frame (pending Starts, dispatch list build) is
// outside the timed region.
void StepFrames(benchmark::State& state, engine::Engine& engine) {
    engine.Step();
    for (auto _ : state) {
        engine.Step();
    }
    benchmark::ClobberMemory();
}

void BM_FrameEmpty(benchmark::State& state) {
    auto engine = MakeEngine();
    engine->Scenes().CreateScene("empty");
    StepFrames(state, *engine);
}
BENCHMARK(BM_FrameEmpty);

void BM_FrameWith1000Updates(benchmark::State& state) {
    auto engine = MakeEngine();
    engine::Scene& scene = engine->Scenes().CreateScene("crowd");
    for (int i = 0; i < ObjectCount; ++i) {
        engine::GameObject& object = scene.CreateObject("spinner " + std::to_string(i));
        for (int c = 0; c < ComponentsPerObject; ++c) {
            object.AddComponent<Spinner>();
        }
    }
    StepFrames(state, *engine);
    state.SetItemsProcessed(state.iterations() * ObjectCount * ComponentsPerObject);
}
BENCHMARK(BM_FrameWith1000Updates);

}  // namespace
