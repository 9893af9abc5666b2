#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/LayerMask.h"
#include "engine/assets/Reflection.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/SceneReference.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

// Small components and assets that content files in these tests name, and a fixture whose engine
// reads its content from a temp folder.
namespace engine::testing {

enum class Mode { Walk, Run = 5, Fly };

/// A plain data type read as a nested JSON object.
struct Stats {
    int _health = 0;
    float _armour = 0;
    std::vector<std::string> _tags;

    static void Reflect(TypeBuilder<Stats>& t) {
        t.Field("_health", &Stats::_health).Field("_armour", &Stats::_armour).Field("_tags", &Stats::_tags);
    }
};

/// A data asset (".asset.json").
struct TestData : Asset {
    int _value = 0;
    std::vector<std::shared_ptr<SceneReference>> _levels;
    std::shared_ptr<TestData> _next;

    static void Reflect(TypeBuilder<TestData>& t) {
        t.Field("_value", &TestData::_value)
            .Field("_levels", &TestData::_levels)
            .Field("_next", &TestData::_next);
    }
};

/// An interface that references and FindAll may name.
class IToggle {
public:
    virtual ~IToggle() = default;
    virtual void Toggle() = 0;
};

struct Mover : Component {
    float _speed = 0;
    int _count = 0;
    Vector3 _direction;
    Mode _mode = Mode::Walk;

    static void Reflect(TypeBuilder<Mover>& t) {
        t.Field("_speed", &Mover::_speed)
            .Field("_count", &Mover::_count)
            .Field("_direction", &Mover::_direction)
            .Field("_mode", &Mover::_mode);
    }
};

struct Switch : Component, IToggle {
    bool _on = false;
    void Toggle() override { _on = !_on; }
    static void Reflect(TypeBuilder<Switch>& t) { t.Field("_on", &Switch::_on); }
};

/// Every reference kind, for references between objects of a file and across copies.
struct Linker : Component {
    Ref<GameObject> _object;
    Ref<Transform> _transform;
    Ref<Mover> _mover;
    Ref<Component> _named;
    Ref<IToggle> _toggle;
    std::vector<Ref<GameObject>> _targets;

    static void Reflect(TypeBuilder<Linker>& t) {
        t.Field("_object", &Linker::_object)
            .Field("_transform", &Linker::_transform)
            .Field("_mover", &Linker::_mover)
            .Field("_named", &Linker::_named)
            .Field("_toggle", &Linker::_toggle)
            .Field("_targets", &Linker::_targets);
    }
};

/// Cannot do without its target and at least one follower.
struct Needy : Component {
    Ref<GameObject> _target;
    std::vector<Ref<GameObject>> _followers;
    int _spare = 0;

    static void Reflect(TypeBuilder<Needy>& t) {
        t.Field("_target", &Needy::_target).Required().Field("_followers", &Needy::_followers).Required();
        t.Field("_spare", &Needy::_spare);
    }
};

/// Holds assets and scene references.
struct Holder : Component {
    std::shared_ptr<TestData> _data;
    std::shared_ptr<SceneReference> _next;

    static void Reflect(TypeBuilder<Holder>& t) {
        t.Field("_data", &Holder::_data).Field("_next", &Holder::_next);
    }
};

/// Appends "Hook:label" to the shared journal for every lifecycle hook it gets.
struct Recorder : Component {
    static inline std::vector<std::string>* journal = nullptr;
    std::string _label;
    int awakeCalls = 0;

    void Awake() override {
        ++awakeCalls;
        Note("Awake");
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& hook) {
        if (journal != nullptr) {
            journal->push_back(hook + ":" + _label);
        }
    }
    static void Reflect(TypeBuilder<Recorder>& t) { t.Field("_label", &Recorder::_label); }
};

/// Keeps its object across scene unloads from its Awake, as a boot-scene singleton does.
struct Keeper : Component {
    void Awake() override { Engine::Current().Scenes().DontDestroyOnLoad(GetGameObject()); }
};

/// Engine config with `contentDir` set, made before the engine so project.json is in place.
class ContentFolder {
protected:
    ContentFolder() {
        std::filesystem::create_directories(Content());
        WriteFile("project.json", R"({"layers": ["Default", "Player", "Ground"]})");
    }
    std::filesystem::path Content() const { return _dir.Path() / "content"; }
    const TempDir& Dir() const { return _dir; }
    EngineConfig Config(bool wallClock) const {
        EngineConfig config;
        config.contentDir = Content().string();
        config.wallClock = wallClock;
        return config;
    }
    /// Writes `text` to `path` under the content folder, making the folders it needs.
    void WriteFile(const std::string& path, const std::string& text) const {
        const std::filesystem::path full = Content() / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }

private:
    TempDir _dir;
};

/// A headless engine reading content from a temp folder, with the test types registered and a
/// journal for Recorder hooks.
class ContentTest : protected ContentFolder, public EngineFixture {
protected:
    explicit ContentTest(bool wallClock = false) : EngineFixture(Config(wallClock)) {
        TypeRegistry& types = GetEngine().Types();
        types.RegisterEnum<Mode>("Test.Mode", {{"Walk", Mode::Walk}, {"Run", Mode::Run}, {"Fly", Mode::Fly}});
        types.Register<TestData>("Test.Data");
        types.Register<Mover>("Test.Mover");
        types.Register<Switch>("Test.Switch");
        types.Register<Linker>("Test.Linker");
        types.Register<Needy>("Test.Needy");
        types.Register<Holder>("Test.Holder");
        types.Register<Recorder>("Test.Recorder");
        types.Register<Keeper>("Test.Keeper");
        Recorder::journal = &_journal;
    }
    ~ContentTest() override { Recorder::journal = nullptr; }

    SceneManager& Scenes() { return GetEngine().Scenes(); }
    std::vector<std::string>& Journal() { return _journal; }

    /// Begins loading `path` and steps frames until it is done (at most the two frames a headless
    /// load may take), so that no Start has run yet.
    std::shared_ptr<AsyncOperation> Load(const std::string& path) {
        auto operation = Scenes().LoadSceneAsync(path);
        for (int i = 0; i < 2 && !operation->IsDone(); ++i) {
            StepFrames(1);
        }
        return operation;
    }
    /// Writes a scene file and loads it; fails the test when the load fails.
    Scene& LoadScene(const std::string& path, const std::string& text) {
        WriteFile(path, text);
        auto operation = Load(path);
        EXPECT_TRUE(operation->IsDone());
        EXPECT_FALSE(operation->Failed()) << operation->Error();
        Scene* scene = Scenes().GetSceneByPath(path);
        if (scene == nullptr) {
            throw std::runtime_error("scene " + path + " did not load: " + operation->Error());
        }
        return *scene;
    }
    /// A component of type T on the object at `path` (root name, then child names).
    template <class T>
    static T& Get(const Scene& scene, const std::string& path) {
        GameObject* object = scene.Find(path);
        T* component = object != nullptr ? object->GetComponent<T>() : nullptr;
        if (component == nullptr) {
            throw std::runtime_error("no such component at " + path);
        }
        return *component;
    }

private:
    std::vector<std::string> _journal;
};

}  // namespace engine::testing
