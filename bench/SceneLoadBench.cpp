// Scene loading: a generated 1,000-object scene file through the engine's asynchronous load, and
// the worker-thread part (parse and build) alone.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {

constexpr int RootCount = 100;
constexpr int ChildrenPerRoot = 9;
constexpr int ObjectCount = RootCount * (1 + ChildrenPerRoot);
constexpr const char* ScenePath = "bench/crowd.scene.json";
// A load takes effect one or two frames after it began; more means something is stuck.
constexpr int MaxLoadFrames = 10;

/// A component with one serialised field of each common kind.
class Payload : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<Payload>& t) {
        t.Field("_speed", &Payload::_speed)
            .Field("_count", &Payload::_count)
            .Field("_offset", &Payload::_offset)
            .Field("_label", &Payload::_label)
            .Field("_sibling", &Payload::_sibling);
    }

    /// The object named by `_sibling`, or null.
    const engine::GameObject* Sibling() const { return _sibling.Get(); }

private:
    float _speed = 0;
    int _count = 0;
    engine::Vector3 _offset;
    std::string _label;
    engine::Ref<engine::GameObject> _sibling;
};

std::string ObjectId(int root, int child) {
    return child < 0 ? "r" + std::to_string(root) : "r" + std::to_string(root) + "c" + std::to_string(child);
}

// One object; `sibling` is the id of the next object at the same level (wrapping round).
void WriteObject(std::ostringstream& out, int root, int child, const std::string& sibling) {
    const int n = root * 10 + child + 1;
    out << "{\"id\": \"" << ObjectId(root, child) << "\", \"position\": [" << n * 0.5 << ", 0, " << -n
        << "], \"components\": [{\"type\": \"Bench.Payload\", \"fields\": {\"_speed\": " << 1.0 + n * 0.25
        << ", \"_count\": " << n << ", \"_offset\": [0.5, " << n << ", -2], \"_label\": \"crate " << n
        << "\", \"_sibling\": {\"ref\": \"" << sibling << "\"}}}]";
}

std::string GenerateScene() {
    std::ostringstream out;
    out << "{\"objects\": [\n";
    for (int root = 0; root < RootCount; ++root) {
        WriteObject(out, root, -1, ObjectId((root + 1) % RootCount, -1));
        out << ", \"children\": [\n";
        for (int child = 0; child < ChildrenPerRoot; ++child) {
            WriteObject(out, root, child, ObjectId(root, (child + 1) % ChildrenPerRoot));
            out << (child + 1 < ChildrenPerRoot ? "},\n" : "}\n");
        }
        out << "]}" << (root + 1 < RootCount ? ",\n" : "\n");
    }
    out << "]}\n";
    return out.str();
}

/// A content folder in the temp directory holding the generated scene; removed at exit.
class BenchContent {
public:
    BenchContent()
        : _dir(std::filesystem::temp_directory_path() / ("knockabout-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(_dir / "bench");
        _text = GenerateScene();
        std::ofstream(_dir / ScenePath, std::ios::binary) << _text;
    }
    ~BenchContent() {
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }
    BenchContent(const BenchContent&) = delete;
    BenchContent& operator=(const BenchContent&) = delete;

    std::string Dir() const { return _dir.string(); }
    const std::string& SceneText() const { return _text; }

private:
    std::filesystem::path _dir;
    std::string _text;
};

const BenchContent& Content() {
    static const BenchContent content;
    return content;
}

std::unique_ptr<engine::Engine> MakeEngine() {
    engine::Log::SetConsole(false);
    engine::EngineConfig config;
    config.contentDir = Content().Dir();
    auto engine = std::make_unique<engine::Engine>(config);
    engine->Types().Register<Payload>("Bench.Payload");
    return engine;
}

// Guards the figures: every object came through with its component and its sibling reference.
std::string CheckLoaded(engine::Engine& engine) {
    const std::vector<Payload*> payloads = engine.Scenes().FindAll<Payload>();
    if (payloads.size() != ObjectCount) {
        return "loaded " + std::to_string(payloads.size()) + " components, expected " +
               std::to_string(ObjectCount);
    }
    for (const Payload* payload : payloads) {
        if (payload->Sibling() == nullptr) {
            return "'" + payload->GetGameObject().Path() + "' lost its sibling reference";
        }
    }
    return {};
}

// The real path: LoadSceneAsync (worker reads, parses and builds), frames until the objects are
// awake in a running scene. The unload runs outside the timed region.
void BM_InstantiateSceneFromFile(benchmark::State& state) {
    auto engine = MakeEngine();
    for (auto _ : state) {
        const auto load = engine->Scenes().LoadSceneAsync(ScenePath);
        for (int frame = 0; frame < MaxLoadFrames && !load->IsDone(); ++frame) {
            engine->Step();
        }
        if (!load->IsDone() || load->Failed()) {
            state.SkipWithError(load->IsDone() ? load->Error().c_str() : "the load never finished");
            break;
        }
        state.PauseTiming();
        if (state.iterations() == 0) {
            if (const std::string problem = CheckLoaded(*engine); !problem.empty()) {
                state.SkipWithError(problem.c_str());
                break;
            }
        }
        const auto unload = engine->Scenes().UnloadSceneAsync(ScenePath);
        engine->Step();
        if (!unload->IsDone() || unload->Failed()) {
            state.SkipWithError("the unload did not finish in one frame");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
// Wall time, and CPU time of all threads: the main thread mostly waits for the worker.
BENCHMARK(BM_InstantiateSceneFromFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Parsing alone (the text is already in memory), to split BM_SceneBuildOnly into its two halves.
void BM_SceneParseOnly(benchmark::State& state) {
    const std::string& text = Content().SceneText();
    for (auto _ : state) {
        engine::JsonDocument document;
        std::string error;
        if (!document.Parse(text, ScenePath, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(document.Root().Node());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_SceneParseOnly)->Unit(benchmark::kMillisecond);

// The worker-thread part alone: parse the text (already in memory) and build the detached object
// trees. Deleting the trees runs outside the timed region.
void BM_SceneBuildOnly(benchmark::State& state) {
    auto engine = MakeEngine();
    const std::string& text = Content().SceneText();
    for (auto _ : state) {
        engine::JsonDocument document;
        std::string error;
        if (!document.Parse(text, ScenePath, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        engine::SceneBuilder builder(engine->Assets(), ScenePath);
        std::vector<std::unique_ptr<engine::GameObject>> roots = builder.BuildScene(document.Root());
        benchmark::DoNotOptimize(roots.data());
        state.PauseTiming();
        roots.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_SceneBuildOnly)->Unit(benchmark::kMillisecond);

}  // namespace
