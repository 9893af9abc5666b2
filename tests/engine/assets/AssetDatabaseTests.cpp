/*
 * Writes small content files into a temp folder and checks what the engine loads from them or why
 * it refuses. Failed loads give a null asset and an error text, so the tests match fragments of
 * that text. The Assets tests use a fixture that has already registered the Test types which the
 * files name. The JSON and project settings tests go without an engine and call the parser or
 * ProjectSettings::Load directly.
 */
#include "engine/assets/JsonDocument.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/core/FileRead.h"
#include "tests/engine/assets/AssetsTestSupport.h"

// The asset database (paths, caching, loaders), methods called by name and project settings.
namespace engine::testing {
namespace {

using Assets = ContentTest;

TEST_F(Assets, PathsThatLeaveTheContentFolderAreRefused) {
    const std::string data = R"({"type": "Test.Data", "fields": {"_value": 1}})";
    WriteFile("data/in.asset.json", data);
    // A well-formed file that does exist out here, so the refusals below must come from the path
    // and not from the data or a missing file.
    std::ofstream(Dir().File("outside.asset.json")) << data;  // beside the content folder
    AssetDatabase& assets = GetEngine().Assets();

    // The last path names a file inside the content folder and is refused all the same, because it
    // is absolute. Further down, a path with ".." loads, as it resolves to a place inside.
    for (const std::string& path : std::vector<std::string>{
             "../outside.asset.json", "data/../../outside.asset.json", Dir().File("outside.asset.json"),
             (Content() / "data/in.asset.json").string()}) {
        const auto result = assets.Load(path);
        EXPECT_EQ(result.asset, nullptr) << path;
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
        EXPECT_FALSE(assets.Exists(path)) << path;
        std::string bytes;
        std::string error;
        EXPECT_FALSE(assets.ReadFile(path, bytes, error)) << path;
        EXPECT_TRUE(bytes.empty());
    }
    EXPECT_NE(assets.Load("data/in.asset.json").asset, nullptr);
    EXPECT_NE(assets.Load("data/../data/in.asset.json").asset, nullptr);
}

TEST_F(Assets, FilesThatAreFoldersOrTooLargeAreRefusedByName) {
    std::filesystem::create_directories(Content() / "data/folder.asset.json");
    // Trailing spaces are valid JSON, so only the size is wrong here. The object itself takes 46
    // bytes, which is the 46 added to the limit in the expected message; change the text and that
    // number changes too.
    WriteFile("data/big.asset.json",
              R"({"type": "Test.Data", "fields": {"_value": 1}})" + std::string(MaxContentFileBytes, ' '));
    WriteFile("data/fits.asset.json", R"({"type": "Test.Data", "fields": {"_value": 1}})");
    AssetDatabase& assets = GetEngine().Assets();
    for (const auto& [path, reason] : std::vector<std::pair<std::string, std::string>>{
             {"data/folder.asset.json", "data/folder.asset.json: is a folder"},
             {"data/big.asset.json", "data/big.asset.json: " + std::to_string(MaxContentFileBytes + 46) +
                                         " bytes, more than the limit"},
             {"data/none.asset.json", "data/none.asset.json: file not found in the content folder"}}) {
        const auto result = assets.Load(path);
        EXPECT_EQ(result.asset, nullptr);
        EXPECT_NE(result.error.find(reason), std::string::npos) << result.error;
    }
    EXPECT_NE(assets.Load("data/fits.asset.json").asset, nullptr);
}

TEST_F(Assets, OneInstancePerFileUntilCleared) {
    WriteFile("data/d.asset.json", R"({"type": "Test.Data", "fields": {"_value": 1}})");
    AssetDatabase& assets = GetEngine().Assets();
    auto first = assets.LoadAs<TestData>("data/d.asset.json");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(assets.LoadAs<TestData>("data/d.asset.json"), first);
    EXPECT_EQ(assets.LoadAs<TestData>("data//d.asset.json"), first);
    // Clear drops only the database's hold. `first` still owns the old asset, so its address
    // cannot be reused and a different pointer proves a new load.
    assets.Clear();
    auto second = assets.LoadAs<TestData>("data/d.asset.json");
    EXPECT_NE(second, first);
    EXPECT_EQ(first->_value, 1);  // holders keep theirs
}

TEST_F(Assets, FailedLoadIsNotCachedSoAFixedFileLoads) {
    WriteFile("data/d.asset.json", R"({"type": "Test.Data", "fields": {"_value": "one"}})");
    AssetDatabase& assets = GetEngine().Assets();
    EXPECT_EQ(assets.Load("data/d.asset.json").asset, nullptr);
    WriteFile("data/d.asset.json", R"({"type": "Test.Data", "fields": {"_value": 1}})");
    EXPECT_NE(assets.Load("data/d.asset.json").asset, nullptr);
}

TEST_F(Assets, AssetsReferringToEachOtherInACircleFail) {
    WriteFile("data/a.asset.json",
              R"({"type": "Test.Data", "fields": {"_next": {"asset": "data/b.asset.json"}}})");
    WriteFile("data/b.asset.json",
              R"({"type": "Test.Data", "fields": {"_next": {"asset": "data/a.asset.json"}}})");
    // Building a loads b, which asks for a while a is still unfinished. b fails with it: a
    // half-built b left in the cache would make the last check find an asset.
    const auto result = GetEngine().Assets().Load("data/a.asset.json");
    EXPECT_EQ(result.asset, nullptr);
    EXPECT_NE(result.error.find("data/a.asset.json refers to itself"), std::string::npos) << result.error;
    // Nothing half-built stays behind.
    EXPECT_EQ(GetEngine().Assets().Load("data/b.asset.json").asset, nullptr);
}

TEST_F(Assets, LoaderIsChosenByTheLongestSuffix) {
    struct Clip : Asset {
        std::string text;
    };
    AssetDatabase& assets = GetEngine().Assets();
    // This loader throws if chosen. Names ending in .clip.json and .asset.json also end in .json,
    // so a pick other than the longest suffix makes a load below fail, even though this one is
    // registered before .clip.json.
    assets.RegisterLoader(
        ".json", [](AssetDatabase&, const std::string&, const std::string&) -> std::shared_ptr<Asset> {
            throw ContentError("the plain json loader ran");
        });
    assets.RegisterLoader(".clip.json", [](AssetDatabase&, const std::string&, const std::string& bytes) {
        auto clip = std::make_shared<Clip>();
        clip->text = bytes;
        return clip;
    });
    WriteFile("anim/run.clip.json", "{}");
    WriteFile("data/d.asset.json", R"({"type": "Test.Data"})");
    std::string error;
    auto clip = assets.LoadAs<Clip>("anim/run.clip.json", &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->text, "{}");
    EXPECT_EQ(clip->Path(), "anim/run.clip.json");
    EXPECT_NE(assets.LoadAs<TestData>("data/d.asset.json"), nullptr);
    EXPECT_EQ(assets.LoadAs<Clip>("data/d.asset.json", &error), nullptr);
    EXPECT_NE(error.find("not an asset of the expected type"), std::string::npos);
    EXPECT_NE(assets.Load("notes.txt").error.find("no loader"), std::string::npos);
}

TEST_F(Assets, ResourcesLoadByName) {
    WriteFile("Resources/Settings.asset.json", R"({"type": "Test.Data", "fields": {"_value": 7}})");
    const auto result = GetEngine().Assets().LoadResource("Settings");
    auto settings = std::dynamic_pointer_cast<TestData>(result.asset);
    ASSERT_NE(settings, nullptr) << result.error;
    EXPECT_EQ(settings->_value, 7);
    EXPECT_EQ(GetEngine().Assets().LoadResource("Missing").asset, nullptr);
}

// Notes each call with its argument as text, so a test can compare order and values in one go. The
// names given in Reflect are what InvokeMethod looks up.
struct Caller : Component {
    std::vector<std::string> calls;
    void Jump() { calls.push_back("Jump"); }
    void SetSpeed(float speed) { calls.push_back("SetSpeed " + std::to_string(speed)); }
    void AddCoins(int coins) { calls.push_back("AddCoins " + std::to_string(coins)); }
    void Say(const std::string& text) { calls.push_back("Say " + text); }
    static void Reflect(TypeBuilder<Caller>& t) {
        t.Method("Jump", &Caller::Jump)
            .Method("SetSpeed", &Caller::SetSpeed)
            .Method("AddCoins", &Caller::AddCoins)
            .Method("Say", &Caller::Say);
    }
};

// Base<Caller>() brings in the inherited methods, so registering LoudCaller alone is enough to
// call Jump by name.
struct LoudCaller : Caller {
    void Shout() { calls.push_back("Shout"); }
    static void Reflect(TypeBuilder<LoudCaller>& t) { t.Base<Caller>().Method("Shout", &LoudCaller::Shout); }
};

MethodArgument Float(float value) {
    MethodArgument a;
    a.kind = MethodArgument::Kind::Float;
    a.floatValue = value;
    return a;
}
MethodArgument Int(int value) {
    MethodArgument a;
    a.kind = MethodArgument::Kind::Int;
    a.intValue = value;
    return a;
}
MethodArgument String(std::string value) {
    MethodArgument a;
    a.kind = MethodArgument::Kind::String;
    a.stringValue = std::move(value);
    return a;
}

TEST_F(Assets, InvokeMethodCallsTheRegisteredMethodWithItsArgument) {
    TypeRegistry& types = GetEngine().Types();
    types.Register<LoudCaller>("Test.LoudCaller");
    LoudCaller& caller = CreateObject("Caller").AddComponent<LoudCaller>();

    EXPECT_TRUE(types.InvokeMethod(caller, "Jump"));
    EXPECT_TRUE(types.InvokeMethod(caller, "SetSpeed", Float(2.5f)));
    EXPECT_TRUE(types.InvokeMethod(caller, "AddCoins", Int(3)));
    EXPECT_TRUE(types.InvokeMethod(caller, "Say", String("hi")));
    EXPECT_TRUE(types.InvokeMethod(caller, "Shout"));
    // An int is widened for a float parameter, 4 giving 4.000000, but is not turned into text for
    // Say below.
    EXPECT_TRUE(types.InvokeMethod(caller, "SetSpeed", Int(4)));   // a whole number for a float
    EXPECT_TRUE(types.InvokeMethod(caller, "Jump", Float(1.0f)));  // an argument the method ignores
    EXPECT_TRUE(types.InvokeMethod(caller, "SetSpeed"));           // no argument: the default
    EXPECT_FALSE(types.InvokeMethod(caller, "Say", Int(1)));
    EXPECT_FALSE(types.InvokeMethod(caller, "Fly"));
    EXPECT_EQ(caller.calls,
              (std::vector<std::string>{"Jump", "SetSpeed 2.500000", "AddCoins 3", "Say hi", "Shout",
                                        "SetSpeed 4.000000", "Jump", "SetSpeed 0.000000"}));

    // Mover is a registered type, but its Reflect lists only fields. The object also holds a
    // LoudCaller with a Jump, so the lookup goes by the component passed and not by its object.
    Mover& unregistered = caller.GetGameObject().AddComponent<Mover>();
    EXPECT_FALSE(types.InvokeMethod(unregistered, "Jump"));
}

TEST_F(Assets, TypeNamesAreUnique) {
    TypeRegistry& types = GetEngine().Types();
    // The fixture has registered Mover under this name already; repeating the same pair returns
    // the existing entry, while another type under the name throws and leaves the entry as it was.
    EXPECT_EQ(&types.Register<Mover>("Test.Mover"), types.Find("Test.Mover"));
    EXPECT_THROW(types.Register<Switch>("Test.Mover"), InvalidOperationError);
    EXPECT_EQ(types.Find<Mover>()->name, "Test.Mover");
    EXPECT_EQ(CreateObject("m").AddComponent<Mover>().TypeName(), "Test.Mover");
}

TEST(JsonDocuments, ErrorsGiveLineAndColumn) {
    JsonDocument document;
    std::string error;
    EXPECT_TRUE(document.Parse(R"({"a": [1, 2]})", "ok.json", error));
    EXPECT_EQ(document.Root().Get("a").At(1).AsInteger(), 2);
    EXPECT_FALSE(document.Parse("{\n  \"a\": 1,\n  \"b\": tru\n}", "x.json", error));
    EXPECT_EQ(error.rfind("x.json:3:", 0), 0u) << error;
    EXPECT_FALSE(document.Parse("[1, 2", "y.json", error));
    EXPECT_EQ(error.rfind("y.json:1:", 0), 0u) << error;
}

// Loads project.json from a temp folder without an engine. Console output is a global switch, so
// the destructor turns it back on for the tests that follow; _log still captures what is logged
// meanwhile.
class Project : public ::testing::Test {
protected:
    Project() { Log::SetConsole(false); }
    ~Project() override { Log::SetConsole(true); }
    ProjectSettings LoadWith(const std::string& text, std::string& error) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before Load opens the file.
        std::ofstream(_dir.File("project.json")) << text;
        return ProjectSettings::Load(_dir.Path().string(), &error);
    }
    TempDir _dir;
    LogCapture _log;
};

TEST_F(Project, ReadsLayersCollisionsGravityAndStep) {
    std::string error;
    const ProjectSettings settings = LoadWith(R"({"layers": ["Default", "Player", "Ground"],
        "ignoreCollisions": [["Player", "Player"]], "gravity": [0, -20, 0], "fixedTimestep": 0.01})",
                                              error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(settings.LayerIndex("Ground"), 2);
    EXPECT_EQ(settings.LayerIndex("Lava"), -1);
    EXPECT_FALSE(settings.LayersCollide(1, 1));
    EXPECT_TRUE(settings.LayersCollide(1, 2));
    EXPECT_EQ(settings.gravity, Vector3(0, -20, 0));
    EXPECT_FLOAT_EQ(settings.fixedDeltaTime, 0.01f);

    // Default gets 1 here because it is listed second; its name does not tie it to 0.
    const ProjectSettings moved = LoadWith(R"({"layers": ["Ground", "Default"]})", error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(moved.LayerIndex("Default"), 1);
}

TEST_F(Project, MalformedFileGivesDefaultsAndSaysWhy) {
    for (const auto& [text, fragment] : std::vector<std::pair<std::string, std::string>>{
             {R"({"layers": ["Default", 3]})", "layers[1]"},
             {R"({"layers": ["Default"], "ignoreCollisions": [["Default", "Lava"]]})", "unknown layer"},
             {R"({"ignoreCollisions": "all"})", "ignoreCollisions"},
             {R"({"layers": ["Default", "Player", "Player"]})", "layer name 'Player' is taken"},
             {R"({"fixedTimestep": 0})", "fixedTimestep"},
             {R"({"fixedTimestep": 0.00001})", "fixedTimestep"},
             {R"({"layer": ["Default", "Player"]})", "unknown key 'layer'"},
             {R"({"gravity": [0, -9]})", "gravity"},
             {R"({"gravity": [0, -1e308, 0]})", "'gravity[1]' must be within"},
             {R"({"gravity": [1e30, 0, 0]})", "'gravity[0]' must be within"},
             {"{\"layers\": [\n", "project.json:2:"}}) {
        std::string error;
        const ProjectSettings settings = LoadWith(text, error);
        EXPECT_NE(error.find(fragment), std::string::npos) << text << " -> " << error;
        EXPECT_EQ(settings.LayerIndex("Default"), 0);
        // The row with Player listed twice still ends without a Player: the fault discards the
        // whole file instead of keeping the parts read so far.
        EXPECT_EQ(settings.LayerIndex("Player"), -1);
        EXPECT_FLOAT_EQ(settings.fixedDeltaTime, 0.02f);
        EXPECT_TRUE(_log.Contains(fragment, LogLevel::Error)) << fragment;
    }
}

}  // namespace
}  // namespace engine::testing
