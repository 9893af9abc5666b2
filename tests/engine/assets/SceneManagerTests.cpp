/*
 * Writes scene files, requests loads and unloads, steps frames and then checks the operations, the
 * loaded scenes and a journal of lifecycle hooks. A request only queues work: it takes effect
 * while frames are stepped, in the order of the requests, and its operation reports progress,
 * completion or failure. Recorder components add lines such as "Awake:a" to the journal, so the
 * order of hooks can be compared as a list of strings. Most tests use the fixture's default
 * timing, where a load finishes after a known number of frames; one uses the wall clock and can
 * only check what holds in each frame.
 */
#include <string>
#include <vector>

#include "engine/assets/Instantiate.h"
#include "tests/engine/assets/AssetsTestSupport.h"

// Additive asynchronous loads and unloads, the active scene, objects that survive unloads and
// finding components across scenes.
namespace engine::testing {
namespace {

// Gives the text of one object whose name and Recorder label are the same. `extra` is placed
// before the closing brace, so it has to start with a comma, as in `, "children": [...]`. Nothing
// is escaped: a quote or backslash in the label would break the JSON.
std::string Recorded(const std::string& label, const std::string& extra = "") {
    return R"({"name": ")" + label + R"(", "components": [{"type": "Test.Recorder", "fields": {"_label": ")" +
           label + R"("}}])" + extra + "}";
}

// Joins object texts with commas into a scene; an empty list gives `{"objects": []}`, a valid
// scene without objects.
std::string SceneOf(const std::vector<std::string>& objects) {
    std::string text = R"({"objects": [)";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        text += (i == 0 ? "" : ", ") + objects[i];
    }
    return text + "]}";
}

// Each object has one Mover, so the number of Movers found later equals `count`.
std::string ManyObjects(int count) {
    std::vector<std::string> objects;
    for (int i = 0; i < count; ++i) {
        objects.push_back(R"({"name": "o)" + std::to_string(i) +
                          R"(", "components": [{"type": "Test.Mover"}]})");
    }
    return SceneOf(objects);
}

using SceneLoading = ContentTest;

TEST_F(SceneLoading, ProgressRisesToOneAndDoneMeansAwake) {
    WriteFile("scenes/a.scene.json", SceneOf({Recorded("a"), Recorded("b")}));
    auto operation = Scenes().LoadSceneAsync("scenes/a.scene.json");
    // No frame has run since the request, so the operation cannot be done, however fast the worker
    // is.
    EXPECT_FALSE(operation->IsDone());
    EXPECT_GE(operation->Progress(), 0.0f);

    float last = operation->Progress();
    int frames = 0;
    // The limit of 10 frames makes a load that never finishes fail the checks below instead of
    // hanging the test.
    while (!operation->IsDone() && frames < 10) {
        StepFrames(1);
        ++frames;
        const float progress = operation->Progress();
        EXPECT_GE(progress, last);
        EXPECT_LE(progress, 1.0f);
        last = progress;
        const bool awake = !Journal().empty();
        // Compared in each frame, so the test fails if the operation reports done before the
        // objects are awake, or the other way round.
        EXPECT_EQ(operation->IsDone(), awake) << "frame " << frames;
    }
    EXPECT_EQ(frames, 1);  // begun between frames: applied at the end of the next one
    EXPECT_FLOAT_EQ(operation->Progress(), 1.0f);
    EXPECT_FALSE(operation->Failed());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake:a", "OnEnable:a", "Awake:b", "OnEnable:b"}));
    // The journal above holds no Start yet; it follows one frame after Awake and OnEnable.
    StepFrames(1);
    EXPECT_EQ(Journal().back(), "Start:b");
}

TEST_F(SceneLoading, SceneLoadedIsRaisedOnceTheObjectsAreAwake) {
    WriteFile("scenes/a.scene.json", SceneOf({Recorded("a")}));
    std::vector<std::string> seen;
    // front() needs a journal that isn't empty, which holds only because the event is raised after
    // the objects' Awake.
    Scenes().SceneLoaded.Add(
        [&](Scene& scene) { seen.push_back(scene.Name() + " after " + Journal().front()); });
    Load("scenes/a.scene.json");
    EXPECT_EQ(seen, (std::vector<std::string>{"a after Awake:a"}));
}

TEST_F(SceneLoading, AwakeFollowsFileOrderDepthFirst) {
    LoadScene("scenes/order.scene.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Test.Recorder", "fields": {"_label": "A1"}},
                                      {"type": "Test.Recorder", "fields": {"_label": "A2"}}],
         "children": [)" + Recorded("A.a", R"(, "children": [)" + Recorded("A.a.x") + "]") +
                                             ", " + Recorded("A.b") + R"(]},
        {"name": "Off", "active": false, "components": [{"type": "Test.Recorder", "fields": {"_label": "Off"}}]},
        {"name": "B", "components": [{"type": "Test.Recorder", "enabled": false, "fields": {"_label": "B"}}]},
        )" + Recorded("C") + "]}");
    // A parent comes before its children, and A.a's whole subtree before A.b. Each component gets
    // Awake and OnEnable together before the next component has its turn. The inactive object Off
    // gets no hook at all, while B, a disabled component on an active object, gets Awake without
    // OnEnable.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"Awake:A1", "OnEnable:A1", "Awake:A2", "OnEnable:A2", "Awake:A.a",
                                        "OnEnable:A.a", "Awake:A.a.x", "OnEnable:A.a.x", "Awake:A.b",
                                        "OnEnable:A.b", "Awake:B", "Awake:C", "OnEnable:C"}));
}

TEST_F(SceneLoading, LoadsTakeEffectInRequestOrder) {
    // The first scene has 400 objects and the second none, so the second could well be built
    // first. The order of the events shows that requests, not finished builds, set the sequence.
    WriteFile("scenes/big.scene.json", ManyObjects(400));
    WriteFile("scenes/small.scene.json", SceneOf({}));
    std::vector<std::string> loaded;
    Scenes().SceneLoaded.Add([&](Scene& scene) { loaded.push_back(scene.Name()); });
    auto big = Scenes().LoadSceneAsync("scenes/big.scene.json");
    auto small = Scenes().LoadSceneAsync("scenes/small.scene.json");
    StepFrames(2);
    ASSERT_TRUE(big->IsDone());
    ASSERT_TRUE(small->IsDone());
    EXPECT_EQ(loaded, (std::vector<std::string>{"big", "small"}));
    const auto scenes = Scenes().LoadedScenes();
    // The scene that was there before the loads comes first, then the two new ones in request
    // order.
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[1]->Name(), "big");
    EXPECT_EQ(scenes[1]->RootObjects().size(), 400u);
    EXPECT_EQ(scenes[2]->Name(), "small");
}

TEST_F(SceneLoading, UnloadRunsDisableAndDestroyAndRemovesTheScene) {
    Scene& scene = LoadScene("scenes/a.scene.json", SceneOf({Recorded("a")}));
    // A Ref can still be asked about its object once that is destroyed; reading through a raw
    // pointer then would be undefined behaviour.
    Ref<GameObject> object(scene.Find("a"));
    // Start has to be over before the journal is cleared, or it would show up among the hooks of
    // the unload.
    StepFrames(1);  // Start
    Journal().clear();

    auto unload = Scenes().UnloadSceneAsync("scenes/a.scene.json");
    EXPECT_FALSE(unload->IsDone());
    StepFrames(1);

    ASSERT_TRUE(unload->IsDone());
    EXPECT_FALSE(unload->Failed());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"OnDisable:a", "OnDestroy:a"}));
    EXPECT_EQ(Scenes().GetSceneByPath("scenes/a.scene.json"), nullptr);
    EXPECT_TRUE(object.IsMissing());
    StepFrames(2);  // the engine runs on without the scene
}

TEST_F(SceneLoading, UnloadWaitsForAnEarlierLoadOfTheSameScene) {
    WriteFile("scenes/a.scene.json", SceneOf({Recorded("a")}));
    auto load = Scenes().LoadSceneAsync("scenes/a.scene.json");
    // The scene isn't loaded at this point. The unload is judged when its turn comes, after the
    // load, so it succeeds.
    auto unload = Scenes().UnloadSceneAsync("scenes/a.scene.json");
    StepFrames(2);
    EXPECT_FALSE(load->Failed());
    EXPECT_FALSE(unload->Failed()) << unload->Error();
    // There is no Start in the list: the unload is applied before the object gets that far.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake:a", "OnEnable:a", "OnDisable:a", "OnDestroy:a"}));
    EXPECT_EQ(Scenes().GetSceneByPath("scenes/a.scene.json"), nullptr);
}

TEST_F(SceneLoading, UnloadOfASceneThatIsNotLoadedFails) {
    auto unload = Scenes().UnloadSceneAsync("scenes/none.scene.json");
    StepFrames(1);
    // The failure arrives through the operation and a logged warning that names the path, not as
    // an exception.
    EXPECT_TRUE(unload->Failed());
    EXPECT_TRUE(Logged().Contains("scenes/none.scene.json", LogLevel::Warning));
}

TEST_F(SceneLoading, ActiveSceneReceivesInstantiatedObjectsAndFallsBackOnUnload) {
    Scene& level = LoadScene("scenes/levels/level1.scene.json", SceneOf({}));
    EXPECT_EQ(level.Name(), "level1");
    EXPECT_EQ(Scenes().GetSceneByName("level1"), &level);
    EXPECT_EQ(Scenes().ActiveScene(), &GetScene());  // an additive load leaves the active scene

    ASSERT_TRUE(Scenes().SetActiveScene(level));
    EXPECT_EQ(Scenes().ActiveScene(), &level);
    auto templateObject = GameObject::Create("Made");
    // No scene is passed, so the copy goes into the active one.
    GameObject& made = Instantiate(*templateObject);
    EXPECT_EQ(made.GetScene(), &level);

    // This unloads the active scene itself, so the manager has to choose another. `level` and
    // `made` belong to what is unloaded and are not used after this.
    Scenes().UnloadSceneAsync("scenes/levels/level1.scene.json");
    StepFrames(1);
    EXPECT_EQ(Scenes().ActiveScene(), &GetScene());
}

TEST_F(SceneLoading, DontDestroyOnLoadSurvivesTheUnloadOfItsScene) {
    Scene& scene = LoadScene(
        "scenes/a.scene.json",
        SceneOf({Recorded("keeper", R"(, "children": [)" + Recorded("child") + "]"), Recorded("other")}));
    GameObject* keeper = scene.Find("keeper");
    Scenes().DontDestroyOnLoad(*scene.Find("keeper/child"));  // the whole root is kept
    StepFrames(1);                                            // Start
    Journal().clear();

    Scenes().UnloadSceneAsync("scenes/a.scene.json");
    StepFrames(1);

    // Neither keeper nor child may appear here: they are moved, not destroyed and made again, so
    // no hook runs for them.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"OnDisable:other", "OnDestroy:other"}));
    ASSERT_NE(keeper->GetScene(), nullptr);
    // The raw pointer taken before the unload is still good, because the object itself moved to
    // this scene.
    EXPECT_EQ(keeper->GetScene()->Name(), "DontDestroyOnLoad");
    EXPECT_TRUE(keeper->ActiveInHierarchy());
    const auto found = Scenes().FindAll<Recorder>();
    // The search covers the scene of kept objects too and finds the parent before its child.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->_label, "keeper");
    // One more frame shows that the move doesn't cause a second Awake or Start.
    StepFrames(1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"OnDisable:other", "OnDestroy:other"}));
}

TEST_F(SceneLoading, AnAwakeThatMovesItsRootAwayDoesNotSkipTheRootsAfterIt) {
    LoadScene("scenes/a.scene.json", R"({"objects": [
        {"name": "first", "components": [{"type": "Test.Keeper"}]},
        {"name": "second", "components": [{"type": "Test.Recorder", "fields": {"_label": "second"}}]},
        {"name": "third", "components": [{"type": "Test.Recorder", "fields": {"_label": "third"}}]}]})");
    // If the roots were walked by index in the live list, moving "first" out would shift "second"
    // into slot 0 while the walk went on at slot 1 with "third". "second" would then be missing
    // here. "first" has no Recorder and so leaves no line.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"Awake:second", "OnEnable:second", "Awake:third", "OnEnable:third"}));
}

TEST_F(SceneLoading, FindAllSpansScenesAndSkipsInactiveUnlessAsked) {
    LoadScene("scenes/a.scene.json", R"({"objects": [
        {"name": "m1", "components": [{"type": "Test.Mover", "fields": {"_count": 1}}, {"type": "Test.Switch"}]},
        {"name": "off", "active": false, "components": [{"type": "Test.Mover", "fields": {"_count": 2}}]}]})");
    LoadScene("scenes/b.scene.json", R"({"objects": [
        {"name": "p", "components": [{"type": "Test.Switch"}],
         "children": [{"name": "m3", "components": [{"type": "Test.Mover", "fields": {"_count": 3}}]}]}]})");

    // The tests below tell the Movers apart by their _count: 1 for m1, 2 for the inactive one, 3
    // for the nested m3.
    auto counts = [](const std::vector<Mover*>& movers) {
        std::vector<int> out;
        for (const Mover* m : movers) {
            out.push_back(m->_count);
        }
        return out;
    };
    // Results follow the order in which the scenes were loaded, and children such as m3 are
    // searched as well. Passing true adds the inactive object at its place in the file, not at the
    // end.
    EXPECT_EQ(counts(Scenes().FindAll<Mover>()), (std::vector<int>{1, 3}));
    EXPECT_EQ(counts(Scenes().FindAll<Mover>(true)), (std::vector<int>{1, 2, 3}));
    // The search also accepts an interface: it finds the two Test.Switch components, one in each
    // scene.
    EXPECT_EQ(Scenes().FindAll<IToggle>().size(), 2u);
}

TEST_F(SceneLoading, GetSceneByPathFindsOnlyLoadedScenes) {
    EXPECT_EQ(Scenes().GetSceneByPath("scenes/a.scene.json"), nullptr);
    WriteFile("scenes/a.scene.json", SceneOf({}));
    auto operation = Scenes().LoadSceneAsync("scenes/a.scene.json");
    EXPECT_EQ(Scenes().GetSceneByPath("scenes/a.scene.json"), nullptr);  // still loading
    StepFrames(2);
    Scene* scene = Scenes().GetSceneByPath("scenes/a.scene.json");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->Path(), "scenes/a.scene.json");
    EXPECT_EQ(scene->Name(), "a");
    EXPECT_EQ(Scenes().GetSceneByPath(""), nullptr);  // scenes made in code have no path
}

TEST_F(SceneLoading, PathsAreComparedInOneSpelling) {
    // The "." and the doubled slash are dropped, and below "levels/.." cancels out. All spellings
    // have to meet in one form, or the unload would not find the scene.
    Scene& scene = LoadScene("scenes/./levels//a.scene.json", SceneOf({}));
    EXPECT_EQ(scene.Path(), "scenes/levels/a.scene.json");
    EXPECT_EQ(Scenes().GetSceneByPath("scenes/levels/a.scene.json"), &scene);
    Scenes().UnloadSceneAsync("scenes/levels/../levels/a.scene.json");
    StepFrames(1);
    EXPECT_EQ(Scenes().GetSceneByPath("scenes/levels/a.scene.json"), nullptr);
}

TEST_F(SceneLoading, AFolderIsNotASceneFile) {
    // Writing a file inside creates the folder, so the load fails on a path that exists, not on a
    // missing one.
    WriteFile("scenes/folder/x.scene.json", SceneOf({}));
    auto operation = Load("scenes/folder");
    EXPECT_TRUE(operation->Failed());
    EXPECT_NE(operation->Error().find("scenes/folder: is a folder"), std::string::npos) << operation->Error();
}

// With the wall clock a load takes effect at the end of the first frame after its worker is done.
class WallClockLoading : public ContentTest {
protected:
    // true selects the wall clock. The other tests use the default, under which a load begun
    // between frames is applied in the next one.
    WallClockLoading() : ContentTest(true) {}
};

TEST_F(WallClockLoading, LoadCompletesOnceBuiltAndProgressStaysInRange) {
    WriteFile("scenes/big.scene.json", ManyObjects(300));
    auto operation = Scenes().LoadSceneAsync("scenes/big.scene.json");
    float last = 0.0f;
    // The number of frames depends on how fast the worker is, so none is expected. The high limit
    // only keeps a stuck load from looping forever.
    for (int frame = 0; frame < 100000 && !operation->IsDone(); ++frame) {
        StepFrames(1);
        EXPECT_GE(operation->Progress(), last);
        EXPECT_LE(operation->Progress(), 1.0f);
        last = operation->Progress();
        // Finished and findable have to change in the same frame: a scene still being built is not
        // visible by its path.
        EXPECT_EQ(operation->IsDone(), Scenes().GetSceneByPath("scenes/big.scene.json") != nullptr);
    }
    ASSERT_TRUE(operation->IsDone());
    EXPECT_FALSE(operation->Failed()) << operation->Error();
    EXPECT_EQ(Scenes().FindAll<Mover>().size(), 300u);
}

TEST(SceneNames, NameIsTheFileNameWithoutFoldersAndSuffix) {
    // The whole ".scene.json" ending is removed; a file that ends in plain ".json" loses just
    // that.
    EXPECT_EQ(SceneReference::NameFromPath("scenes/levels/level1.scene.json"), "level1");
    EXPECT_EQ(SceneReference::NameFromPath("boot.scene.json"), "boot");
    EXPECT_EQ(SceneReference("scenes/menu.json").Name(), "menu");
}

// A load or unload begun by a hook during a load is queued behind it, not lost.
struct Chainer : Component {
    std::string _then;
    // Runs while the scene holding this component is still being applied, so the manager gets a
    // new request in the middle of its own work.
    void Awake() override { Engine::Current().Scenes().LoadSceneAsync(_then); }
    // Binds the "_then" key of the scene file to the member, which has to be filled before Awake
    // reads it.
    static void Reflect(TypeBuilder<Chainer>& t) { t.Field("_then", &Chainer::_then); }
};

TEST_F(SceneLoading, AwakeMayBeginTheNextLoad) {
    // Must come before the load, since the scene file refers to the component by this registered
    // name.
    GetEngine().Types().Register<Chainer>("Test.Chainer");
    WriteFile("scenes/b.scene.json", SceneOf({Recorded("b")}));
    LoadScene(
        "scenes/a.scene.json",
        R"({"objects": [{"name": "a", "components": [{"type": "Test.Chainer", "fields": {"_then": "scenes/b.scene.json"}}]}]})");
    // The first load is complete, but the one its Awake requested is still waiting; the next frame
    // brings it in.
    EXPECT_EQ(Scenes().GetSceneByPath("scenes/b.scene.json"), nullptr);
    StepFrames(1);
    EXPECT_NE(Scenes().GetSceneByPath("scenes/b.scene.json"), nullptr);
}

TEST_F(SceneLoading, ThrowingSceneLoadedHandlerIsLoggedAndTheSceneLoadsOnce) {
    WriteFile("scenes/a.scene.json", SceneOf({Recorded("a")}));
    int raised = 0;
    Scenes().SceneLoaded.Add([&](Scene&) {
        ++raised;
        throw std::runtime_error("handler broke");
    });
    auto operation = Scenes().LoadSceneAsync("scenes/a.scene.json");
    // More frames than the load needs, so a load tried again after the exception would show up as
    // a second event or an extra scene.
    EXPECT_NO_THROW(StepFrames(3));
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(raised, 1);
    // The scene from before the load plus this one: the handler's exception does not take back a
    // scene that is already loaded.
    EXPECT_EQ(Scenes().LoadedScenes().size(), 2u);
    EXPECT_TRUE(Logged().Contains("handler broke", LogLevel::Error));
}

// The worker clones a prefab template while the main thread copies the same template (run under
// a thread sanitizer to see races).
TEST_F(SceneLoading, MainThreadMayInstantiateATemplateTheWorkerIsCloning) {
    // The template holds a reference to its own child, so each copy has to resolve a link as well
    // as copy values.
    WriteFile("prefabs/p.prefab.json", R"({"object": {"id": "p", "components": [{"type": "Test.Linker",
        "fields": {"_object": {"ref": "p/c"}}}], "children": [{"name": "c", "components": [{"type": "Test.Mover"}]}]}})");
    std::vector<std::string> instances;
    for (int i = 0; i < 200; ++i) {
        instances.push_back(R"({"prefab": "prefabs/p.prefab.json", "id": "p)" + std::to_string(i) + R"("})");
    }
    WriteFile("scenes/many.scene.json", SceneOf(instances));
    auto prefab = GetEngine().Assets().LoadAs<PrefabAsset>("prefabs/p.prefab.json");
    ASSERT_NE(prefab, nullptr);

    auto operation = Scenes().LoadSceneAsync("scenes/many.scene.json");
    // No frame is stepped between the request and this loop, so these copies can overlap with the
    // worker's cloning.
    for (int i = 0; i < 200; ++i) {
        Instantiate(prefab->Root());
    }
    StepFrames(1);
    ASSERT_TRUE(operation->IsDone());
    EXPECT_FALSE(operation->Failed()) << operation->Error();
    // 200 instances from the scene file plus 200 made by the loop. The template's own Linker is
    // not counted, as the template is in no scene.
    EXPECT_EQ(Scenes().FindAll<Linker>().size(), 400u);
}

}  // namespace
}  // namespace engine::testing
