/*
 * Checks that broken content is refused with a message its author can act on. A table of small
 * faulty file sets, many built by helpers that wrap a piece of JSON in a whole scene, feeds one
 * parameterised test. That test writes the files, loads the same scene path and looks for pieces
 * of the message in the operation's error and in the log, then confirms that the scenes are as
 * they were. Separate tests cover the exact position of a syntax error, required fields filled by
 * prefab overrides, deep but allowed nesting, and a good load started beside a bad one.
 */
#include <map>
#include <string>
#include <vector>

#include "tests/engine/assets/AssetsTestSupport.h"

// Every malformed content file fails its load with one message that says where (file, object id,
// component, field) and what went wrong; the load completes as failed and the game goes on.
namespace engine::testing {
namespace {

// One row of the table. Fragments are matched separately, so a row can pin down the place and the
// cause without fixing the wording between them. An empty file map is valid: MissingScene writes
// nothing and expects the scene itself to be reported as not found.
struct BadContent {
    const char* name;
    std::map<std::string, std::string> files;  ///< path under the content folder -> text
    std::vector<std::string> fragments;        ///< each must appear in the error
};

// GoogleTest prints a parameter through this operator, so a failure shows the row's name instead
// of raw bytes. It is found by argument-dependent lookup and therefore has to stay in the
// namespace of BadContent.
std::ostream& operator<<(std::ostream& os, const BadContent& c) {
    return os << c.name;
}

// The scene loaded by every case.
constexpr const char* Bad = "scenes/bad.scene.json";

// Both arguments are pasted in as raw JSON. The text in extra lands directly after the id and so
// must begin with a comma, while components may be empty: an extra of , "layer": 32 with no
// components yields {"id": "hero", "layer": 32, "components": []} inside the objects array.
std::string OneObject(const std::string& components, const std::string& extra = "") {
    return R"({"objects": [{"id": "hero")" + extra + R"(, "components": [)" + components + "]}]}";
}

// Takes the inside of the fields object without its braces. Errors in these scenes are located at
// object 'hero', component 'Test.Mover', because the text goes through OneObject.
std::string MoverWith(const std::string& fields) {
    return OneObject(R"({"type": "Test.Mover", "fields": {)" + fields + "}}");
}

// A hero with a Mover and a child "Model", and a linker whose fields are `fields`.
std::string Linked(const std::string& fields) {
    // Each object lets a reference go wrong in its own way: 'hero/Arm' finds the object but no
    // such child, 'hero' with Test.Switch finds no component of that type, and 'plain' exists but
    // has no components, so it cannot satisfy a Mover field.
    return R"({"objects": [
        {"id": "hero", "components": [{"type": "Test.Mover"}], "children": [{"name": "Model"}]},
        {"id": "plain"},
        {"id": "linker", "components": [{"type": "Test.Linker", "fields": {)" +
           fields + "}}]}]}";
}

std::string Holding(const std::string& fields) {
    return OneObject(R"({"type": "Test.Holder", "fields": {)" + fields + "}}");
}

// Objects nested `depth` levels deep (two JSON levels each).
std::string Nested(int depth) {
    // The surrounding object and array are two JSON levels themselves, so the text is 2 + 2 *
    // depth levels deep: Nested(100) reaches 202 and Nested(20000) reaches 40002, on either side
    // of the limit of 256 named in the expected message. Depth 1 gives {"objects": [{"name": "n",
    // "children": []}]}.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) {
        text += R"({"name": "n", "children": [)";
    }
    for (int i = 0; i < depth; ++i) {
        text += "]}";
    }
    return text + "]}";
}

// The override cases depend on this shape: 'Hat:Test.Mover' fails on the child, 'Model:Test.Mover'
// gets past the child and fails on the component, and 'Test.Linker' and ':Test.Linker' both name
// the root's Linker and so clash. It must stay above Cases, which copies it while being
// initialised: globals like these are set up in order of definition.
const std::string EnemyPrefab = R"({"object": {"id": "enemy",
    "components": [{"type": "Test.Mover"}, {"type": "Test.Linker"}], "children": [{"name": "Model"}]}})";

const BadContent Cases[] = {
    {"UnknownComponentType",
     {{Bad, OneObject(R"({"type": "Test.Nope"})")}},
     {"scenes/bad.scene.json: object 'hero': component 'Test.Nope'", "unknown component type 'Test.Nope'"}},
    {"UnknownField",
     {{Bad, MoverWith(R"("_sped": 1)")}},
     {"object 'hero': component 'Test.Mover'", "unknown field '_sped'"}},
    {"StringForFloat",
     {{Bad, MoverWith(R"("_speed": "fast")")}},
     {"object 'hero': component 'Test.Mover': field '_speed'", "expected a number, got a string"}},
    {"FractionForInt",
     {{Bad, MoverWith(R"("_count": 2.5)")}},
     {"field '_count'", "expected an integer, got a fraction"}},
    {"HugeNumberForInt", {{Bad, MoverWith(R"("_count": 1e300)")}}, {"field '_count'", "out of range"}},
    {"HugeNumberForFloat",
     {{Bad, MoverWith(R"("_speed": -1e300)")}},
     {"field '_speed'", "out of range for a float"}},
    {"HugeNumberInVector3",
     {{Bad, MoverWith(R"("_direction": [0, 1e40, 0])")}},
     {"field '_direction[1]'", "out of range for a float"}},
    {"TwoNumbersForVector3",
     {{Bad, MoverWith(R"("_direction": [1, 2])")}},
     {"field '_direction'", "expected an array of 3 numbers, got 2 elements"}},
    {"WrongElementOfVector3",
     {{Bad, MoverWith(R"("_direction": [1, true, 3])")}},
     {"field '_direction[1]'", "expected a number, got a boolean"}},
    {"UnknownEnumValue",
     {{Bad, MoverWith(R"("_mode": "Swim")")}},
     {"field '_mode'", "unknown Test.Mode value 'Swim'", "Walk, Run, Fly"}},
    {"UnknownEnumNumber", {{Bad, MoverWith(R"("_mode": 3)")}}, {"field '_mode'", "no Test.Mode value is 3"}},
    {"RequiredReferenceNull",
     {{Bad,
       OneObject(R"({"type": "Test.Needy", "fields": {"_target": null, "_followers": [{"ref": "hero"}]}})")}},
     {"scenes/bad.scene.json: object 'hero': component 'Test.Needy': field '_target': is required and not "
      "set"}},
    {"RequiredReferenceLeftOut",
     {{Bad, OneObject(R"({"type": "Test.Needy", "fields": {"_spare": 1}})")}},
     {"object 'hero': component 'Test.Needy': field '_target': is required"}},
    {"RequiredListEmpty",
     {{Bad,
       OneObject(R"({"type": "Test.Needy", "fields": {"_target": {"ref": "hero"}, "_followers": []}})")}},
     {"component 'Test.Needy': field '_followers': is required and not set"}},
    {"RequiredReferenceUnsetInAPrefabInstance",
     {{"prefabs/needy.prefab.json", R"({"object": {"id": "n", "components": [{"type": "Test.Needy"}]}})"},
      {Bad, R"({"objects": [{"prefab": "prefabs/needy.prefab.json", "id": "inst",
          "overrides": {"Test.Needy": {"_target": {"ref": "inst"}}}}]})"}},
     {"object 'inst': component 'Test.Needy': field '_followers': is required"}},
    {"ReferenceToUnknownId",
     {{Bad, Linked(R"("_object": {"ref": "ghost"})")}},
     {"object 'linker': component 'Test.Linker': field '_object'", "no object has the id 'ghost'"}},
    {"ReferenceToMissingChild",
     {{Bad, Linked(R"("_object": {"ref": "hero/Arm"})")}},
     {"field '_object'", "'hero' has no child 'Arm'"}},
    {"ReferenceToMissingNamedComponent",
     {{Bad, Linked(R"("_named": {"ref": "hero", "component": "Test.Switch"})")}},
     {"field '_named'", "'hero' has no component 'Test.Switch'"}},
    {"ReferenceToObjectWithoutFieldType",
     {{Bad, Linked(R"("_mover": {"ref": "plain"})")}},
     {"field '_mover'", "object 'plain' has no component that is a"}},
    {"ReferenceInListToNothing",
     {{Bad, Linked(R"("_targets": [{"ref": "hero"}, {"ref": "nobody"}])")}},
     {"field '_targets[1]'", "no object has the id 'nobody'"}},
    {"ReferenceNamingUnknownType",
     {{Bad, Linked(R"("_named": {"ref": "hero", "component": "Test.Nope"})")}},
     {"field '_named'", "unknown component type 'Test.Nope'"}},
    {"AmbiguousId",
     {{Bad, R"({"objects": [{"name": "twin"}, {"name": "twin"},
         {"id": "linker", "components": [{"type": "Test.Linker", "fields": {"_object": {"ref": "twin"}}}]}]})"}},
     {"object 'linker': component 'Test.Linker': field '_object'", "ambiguous reference",
      "2 objects have the id 'twin'"}},
    {"DuplicateId",
     {{Bad, R"({"objects": [{"id": "gate", "name": "A"}, {"name": "B", "children": [{"id": "gate"}]}]})"}},
     {"object 'gate'", "duplicate id 'gate'"}},
    {"UnknownLayer",
     {{Bad, OneObject("", R"(, "layer": "Lava")")}},
     {"object 'hero': field 'layer'", "unknown layer 'Lava'"}},
    {"LayerOutOfRange", {{Bad, OneObject("", R"(, "layer": 32)")}}, {"field 'layer'", "out of range"}},
    {"MissingComma",
     {{Bad, "{\n  \"objects\": [\n    {\"id\": \"a\" \"name\": \"b\"}\n  ]\n}\n"}},
     {"scenes/bad.scene.json:3:", "invalid JSON"}},
    {"TruncatedFile", {{Bad, "{\"objects\": [\n"}}, {"scenes/bad.scene.json:2:", "invalid JSON"}},
    {"EmptyFile", {{Bad, ""}}, {"scenes/bad.scene.json:1:1", "invalid JSON"}},
    {"NestedTooDeep", {{Bad, Nested(20000)}}, {"scenes/bad.scene.json:1:", "nested deeper than 256 levels"}},
    {"MissingScene", {}, {"scenes/bad.scene.json", "not found"}},
    {"InstanceOfMissingPrefab",
     {{Bad, R"({"objects": [{"prefab": "prefabs/none.prefab.json", "id": "enemy3"}]})"}},
     {"object 'enemy3'", "prefab 'prefabs/none.prefab.json' cannot be loaded", "not found"}},
    {"BrokenPrefab",
     {{Bad, R"({"objects": [{"prefab": "prefabs/broken.prefab.json", "id": "enemy3"}]})"},
      {"prefabs/broken.prefab.json",
       R"({"object": {"id": "enemy", "components": [{"type": "Test.Mover", "fields": {"_speed": []}}]}})"}},
     {"object 'enemy3'", "prefabs/broken.prefab.json: object 'enemy': component 'Test.Mover': field '_speed'",
      "expected a number, got an array"}},
    {"OverrideOfMissingChild",
     {{Bad, R"({"objects": [{"prefab": "prefabs/enemy.prefab.json", "id": "enemy3",
                "overrides": {"Hat:Test.Mover": {"_speed": 2}}}]})"},
      {"prefabs/enemy.prefab.json", EnemyPrefab}},
     {"object 'enemy3': component 'Test.Mover'", "the prefab has no child 'Hat'"}},
    {"OverrideOfMissingComponent",
     {{Bad, R"({"objects": [{"prefab": "prefabs/enemy.prefab.json", "id": "enemy3",
                "overrides": {"Model:Test.Mover": {"_speed": 2}}}]})"},
      {"prefabs/enemy.prefab.json", EnemyPrefab}},
     {"object 'enemy3'", "no component 'Test.Mover' to override"}},
    {"OverrideOfUnknownField",
     {{Bad, R"({"objects": [{"prefab": "prefabs/enemy.prefab.json", "id": "enemy3",
                "overrides": {"Test.Mover": {"_sped": 2}}}]})"},
      {"prefabs/enemy.prefab.json", EnemyPrefab}},
     {"object 'enemy3': component 'Test.Mover'", "unknown field '_sped'"}},
    {"SameComponentOverriddenTwice",
     {{Bad, R"({"objects": [{"id": "a"}, {"prefab": "prefabs/enemy.prefab.json", "id": "enemy3",
                "overrides": {"Test.Linker": {"_targets": [{"ref": "a"}]},
                              ":Test.Linker": {"_targets": [{"ref": "a"}, {"ref": "a"}]}}}]})"},
      {"prefabs/enemy.prefab.json", EnemyPrefab}},
     {"object 'enemy3': component 'Test.Linker'", "overridden twice"}},
    {"PrefabThatContainsItself",
     {{Bad, R"({"objects": [{"prefab": "prefabs/loop.prefab.json", "id": "loop"}]})"},
      {"prefabs/loop.prefab.json",
       R"({"object": {"id": "loop", "children": [{"prefab": "prefabs/loop.prefab.json"}]}})"}},
     {"object 'loop'", "prefabs/loop.prefab.json", "refers to itself"}},
    {"UnknownPrefabKey",
     {{Bad, R"({"objects": [{"prefab": "prefabs/odd.prefab.json", "id": "odd"}]})"},
      {"prefabs/odd.prefab.json", R"({"object": {"id": "odd"}, "objects": []})"}},
     {"object 'odd'", "prefabs/odd.prefab.json: unknown key 'objects'"}},
    {"UnknownTopLevelKey", {{Bad, R"({"objects": [], "lights": []})"}}, {"unknown key 'lights'"}},
    {"UnknownObjectKey",
     {{Bad, OneObject("", R"(, "colour": "red")")}},
     {"object 'hero'", "unknown key 'colour'"}},
    {"UnknownComponentKey",
     {{Bad, OneObject(R"({"type": "Test.Mover", "field": {}})")}},
     {"object 'hero': component 'Test.Mover'", "unknown key 'field'"}},
    {"NestedDataUnknownField",
     {{"data/d.asset.json", R"({"type": "Test.Data", "fields": {"_valu": 1}})"},
      {Bad, Holding(R"("_data": {"asset": "data/d.asset.json"})")}},
     {"component 'Test.Holder': field '_data'", "data/d.asset.json: component 'Test.Data'",
      "unknown field '_valu'"}},
    {"DataAssetOfUnknownType",
     {{"data/odd.asset.json", R"({"type": "Test.Unknown", "fields": {}})"},
      {Bad, Holding(R"("_data": {"asset": "data/odd.asset.json"})")}},
     {"object 'hero': component 'Test.Holder': field '_data'", "data/odd.asset.json",
      "unknown asset type 'Test.Unknown'"}},
    {"DataAssetThatRefersToItself",
     {{"data/self.asset.json",
       R"({"type": "Test.Data", "fields": {"_next": {"asset": "data/self.asset.json"}}})"},
      {Bad, Holding(R"("_data": {"asset": "data/self.asset.json"})")}},
     {"field '_data'", "data/self.asset.json", "refers to itself"}},
    {"AssetReferenceToMissingFile",
     {{Bad, Holding(R"("_data": {"asset": "data/none.asset.json"})")}},
     {"object 'hero': component 'Test.Holder': field '_data'", "data/none.asset.json", "not found"}},
    {"AssetOfWrongKind",
     {{Bad, Holding(R"("_data": {"asset": "prefabs/enemy.prefab.json"})")},
      {"prefabs/enemy.prefab.json", EnemyPrefab}},
     {"field '_data'", "asset 'prefabs/enemy.prefab.json' is not a"}},
    {"SceneReferenceToMissingScene",
     {{Bad, Holding(R"("_next": "scenes/none.scene.json")")}},
     {"object 'hero': component 'Test.Holder': field '_next'",
      "scene 'scenes/none.scene.json' does not exist"}},
    {"SceneReferenceInDataAssetToMissingScene",
     {{"data/levels.asset.json",
       R"({"type": "Test.Data", "fields": {"_levels": ["scenes/none.scene.json"]}})"},
      {Bad, Holding(R"("_data": {"asset": "data/levels.asset.json"})")}},
     {"data/levels.asset.json: component 'Test.Data': field '_levels[0]'", "does not exist"}},
    {"ObjectReferenceInDataAsset",
     {{"data/refs.asset.json", R"({"type": "Test.Data", "fields": {"_next": {"ref": "hero"}}})"},
      {Bad, Holding(R"("_data": {"asset": "data/refs.asset.json"})")}},
     {"data/refs.asset.json", "field '_next'", "expected {\"asset\": path}"}},
    {"AssetPathOutsideContent",
     {{Bad, Holding(R"("_data": {"asset": "../outside.asset.json"})")}},
     {"field '_data'", "outside the content folder"}},
};

// ContentTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second ::testing::Test base.
class ContentValidation : public ContentTest, public ::testing::WithParamInterface<BadContent> {};

// Runs once per row. Besides the message, it checks that a failed load leaves nothing behind: no
// scene under the bad path, the same number of scenes and the same active one.
TEST_P(ContentValidation, FailsWithLocatedMessageAndNoScene) {
    for (const auto& [path, text] : GetParam().files) {
        WriteFile(path, text);
    }
    // Taken as a baseline instead of assuming a number, since the fixture already has a scene of
    // its own.
    const std::size_t scenesBefore = Scenes().LoadedScenes().size();

    auto operation = Load(Bad);

    // This test steps no frames itself: the operation is expected to be finished when Load returns
    // it. An unfinished one stops the test here, as the checks below read a final result.
    ASSERT_TRUE(operation->IsDone());
    EXPECT_TRUE(operation->Failed());
    // A failed load still ends at full progress, so code that waits for progress to reach 1 does
    // not wait forever.
    EXPECT_FLOAT_EQ(operation->Progress(), 1.0f);
    for (const std::string& fragment : GetParam().fragments) {
        EXPECT_NE(operation->Error().find(fragment), std::string::npos)
            << "missing '" << fragment << "' in: " << operation->Error();
        // The same text has to reach the log at error level, so a failure is visible even when the
        // caller ignores the operation.
        EXPECT_TRUE(Logged().Contains(fragment, LogLevel::Error)) << fragment;
    }
    // No partly built scene may stay registered under this path; the count on the next line also
    // catches one left under another path.
    EXPECT_EQ(Scenes().GetSceneByPath(Bad), nullptr);
    EXPECT_EQ(Scenes().LoadedScenes().size(), scenesBefore);
    EXPECT_EQ(Scenes().ActiveScene(), &GetScene());
}

// The lambda replaces GoogleTest's numeric suffix with the row's name, giving
// Files/ContentValidation.FailsWithLocatedMessageAndNoScene/UnknownField, for example, which a
// test filter can pick out.
INSTANTIATE_TEST_SUITE_P(Files, ContentValidation, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The position is that of the end of the token the parser stumbled on (the second string).
TEST_F(ContentTest, BadJsonNamesLineAndColumnOfTheOffendingToken) {
    // The third line is four spaces and then {"id": "a" "name": "b"}. The brace stands in column 5
    // and the string "name", found where a comma or closing brace was due, fills columns 16 to 21,
    // which gives 3:21.
    WriteFile(Bad, "{\n  \"objects\": [\n    {\"id\": \"a\" \"name\": \"b\"}\n  ]\n}\n");
    auto operation = Load(Bad);
    EXPECT_NE(operation->Error().find("scenes/bad.scene.json:3:21: invalid JSON"), std::string::npos)
        << operation->Error();
}

// A prefab file may leave required fields to the scenes that place it; a scene that sets them
// through an instance's overrides loads.
TEST_F(ContentTest, RequiredFieldsAreCheckedInTheSceneAsBuilt) {
    WriteFile("prefabs/needy.prefab.json",
              R"({"object": {"id": "n", "components": [{"type": "Test.Needy"}]}})");
    // The prefab sets neither _target nor _followers, yet has to load by itself: the check for
    // required fields belongs to the scene built from it.
    EXPECT_EQ(GetEngine().Assets().Load("prefabs/needy.prefab.json").error, "");
    // The overrides fill both required fields with an object of this scene, which the prefab file
    // could not name. One of them is not enough: RequiredReferenceUnsetInAPrefabInstance sets only
    // _target and fails on _followers.
    WriteFile("scenes/good.scene.json", R"({"objects": [{"id": "leader"},
        {"prefab": "prefabs/needy.prefab.json", "id": "inst",
         "overrides": {"Test.Needy": {"_target": {"ref": "leader"}, "_followers": [{"ref": "leader"}]}}}]})");
    auto operation = Load("scenes/good.scene.json");
    ASSERT_TRUE(operation->IsDone());
    EXPECT_FALSE(operation->Failed()) << operation->Error();
}

TEST_F(ContentTest, DeepButReasonableNestingLoads) {
    // 100 objects deep makes 202 JSON levels, which the limit of 256 must let through.
    WriteFile("scenes/deep.scene.json", Nested(100));
    auto operation = Load("scenes/deep.scene.json");
    EXPECT_FALSE(operation->Failed()) << operation->Error();
}

TEST_F(ContentTest, GameGoesOnAfterAFailedLoad) {
    WriteFile(Bad, MoverWith(R"("_speed": "fast")"));
    WriteFile("scenes/good.scene.json", MoverWith(R"("_speed": 3)"));
    // Both loads start before a frame is stepped, the bad one first, so the good one has to get
    // through with a failure ahead of it. Two frames must be enough for both.
    auto bad = Scenes().LoadSceneAsync(Bad);
    auto good = Scenes().LoadSceneAsync("scenes/good.scene.json");
    StepFrames(2);
    EXPECT_TRUE(bad->Failed());
    ASSERT_TRUE(good->IsDone());
    EXPECT_FALSE(good->Failed()) << good->Error();
    Scene* scene = Scenes().GetSceneByPath("scenes/good.scene.json");
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(Get<Mover>(*scene, "hero")._speed, 3.0f);
}

}  // namespace
}  // namespace engine::testing
