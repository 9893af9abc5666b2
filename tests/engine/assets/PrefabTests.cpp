/*
 * Writes one enemy prefab, loads scenes that place it and inspects the resulting objects.
 * References inside a prefab are resolved separately for each copy, while a scene reaches into a
 * copy through the instance's id, or its name if it has none. Overrides are keyed by component
 * type, with a child's name and a colon in front when the component sits on a child. The template
 * itself has to stay as the file describes it, outside the scenes and never awake.
 */
#include "tests/engine/assets/AssetsTestSupport.h"

// Prefab instances in scene files: placement, overrides, references into an instance and
// references that stay inside each instance.
namespace engine::testing {
namespace {

class Prefabs : public ContentTest {
protected:
    // Runs before each test body, as gtest builds a new fixture per test. The root's speed is 1
    // and the Model's is 2, so a check can tell which Mover was reached. The type of the field
    // decides what a reference yields: enemy/Model gives _object the child itself and _mover the
    // Mover on that child.
    Prefabs() {
        WriteFile("prefabs/enemy.prefab.json", R"({"object": {"id": "enemy",
            "components": [{"type": "Test.Mover", "fields": {"_speed": 1}},
                           {"type": "Test.Linker", "fields": {"_object": {"ref": "enemy/Model"},
                                                              "_mover": {"ref": "enemy/Model"},
                                                              "_transform": {"ref": "enemy"}}},
                           {"type": "Test.Recorder", "fields": {"_label": "enemy"}}],
            "children": [{"name": "Model", "components": [{"type": "Test.Mover", "fields": {"_speed": 2}}]}]}})");
    }
};

TEST_F(Prefabs, InstancesArePlacedOverriddenAndKeepTheirOwnReferences) {
    Scene& scene = LoadScene("scenes/arena.scene.json", R"({"objects": [
        {"prefab": "prefabs/enemy.prefab.json", "id": "enemy3", "name": "Enemy 3", "position": [1, 2, 3],
         "rotation": [0, 90, 0],
         "overrides": {"Test.Mover": {"_speed": 5}, "Model:Test.Mover": {"_speed": 7, "_count": 1}}},
        {"prefab": "prefabs/enemy.prefab.json", "id": "enemy4", "name": "Enemy 4"},
        {"id": "spotter", "components": [{"type": "Test.Linker", "fields": {
            "_object": {"ref": "enemy3/Model"}, "_mover": {"ref": "enemy4"}}}]}]})");
    GameObject* e3 = scene.Find("Enemy 3");
    GameObject* e4 = scene.Find("Enemy 4");
    ASSERT_NE(e3, nullptr);
    ASSERT_NE(e4, nullptr);

    EXPECT_EQ(e3->GetTransform().Position(), Vector3(1, 2, 3));
    EXPECT_EQ(e3->GetTransform().Forward(), Vector3::Right());
    // A key without a child name, Test.Mover, changes the root only; Model:Test.Mover changes the
    // child. If the two were mixed up, 5 and 7 would land on the wrong objects.
    EXPECT_FLOAT_EQ(Get<Mover>(scene, "Enemy 3")._speed, 5.0f);
    EXPECT_FLOAT_EQ(Get<Mover>(scene, "Enemy 3/Model")._speed, 7.0f);
    EXPECT_EQ(Get<Mover>(scene, "Enemy 3/Model")._count, 1);
    // The second instance has no overrides and keeps the prefab's 1 and 2, so the first one's
    // changes did not leak through shared data.
    EXPECT_FLOAT_EQ(Get<Mover>(scene, "Enemy 4")._speed, 1.0f);
    EXPECT_FLOAT_EQ(Get<Mover>(scene, "Enemy 4/Model")._speed, 2.0f);

    // Both copies carry the same reference text, so a lookup across the whole scene could send
    // both to one Model. Each has to end at its own.
    for (GameObject* enemy : {e3, e4}) {
        const Linker& own = *enemy->GetComponent<Linker>();
        EXPECT_EQ(own._object.Get(), enemy->FindChild("Model")) << enemy->Name();
        EXPECT_EQ(own._mover.Get(), enemy->FindChild("Model")->GetComponent<Mover>()) << enemy->Name();
        EXPECT_EQ(own._transform.Get(), &enemy->GetTransform()) << enemy->Name();
    }
    const Linker& spotter = Get<Linker>(scene, "spotter");
    EXPECT_EQ(spotter._object.Get(), e3->FindChild("Model"));
    EXPECT_EQ(spotter._mover.Get(), e4->GetComponent<Mover>());
    // Neither instance overrides the label, so both write "enemy". Exactly two pairs also means
    // the template ran no hooks.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"Awake:enemy", "OnEnable:enemy", "Awake:enemy", "OnEnable:enemy"}));
}

TEST_F(Prefabs, OverridesLeaveTheTemplateAlone) {
    LoadScene("scenes/arena.scene.json", R"({"objects": [
        {"prefab": "prefabs/enemy.prefab.json", "id": "e", "overrides": {"Test.Mover": {"_speed": 5}}}]})");
    auto prefab = GetEngine().Assets().LoadAs<PrefabAsset>("prefabs/enemy.prefab.json");
    ASSERT_NE(prefab, nullptr);
    // The instance got 5; the template still has the 1 from its file.
    EXPECT_FLOAT_EQ(prefab->Root().GetComponent<Mover>()->_speed, 1.0f);
    EXPECT_EQ(prefab->Root().GetScene(), nullptr);
    EXPECT_EQ(prefab->Root().GetComponent<Recorder>()->awakeCalls, 0);
}

TEST_F(Prefabs, InstanceWithoutIdIsReferencedByItsName) {
    Scene& scene = LoadScene("scenes/arena.scene.json", R"({"objects": [
        {"prefab": "prefabs/enemy.prefab.json"},
        {"id": "spotter", "components": [{"type": "Test.Linker", "fields": {"_object": {"ref": "enemy/Model"}}}]}]})");
    // The prefab's object has an id but no name of its own, and the instance adds neither, so
    // "enemy" serves for the reference and for Find.
    EXPECT_EQ(Get<Linker>(scene, "spotter")._object.Get(), scene.Find("enemy/Model"));
}

TEST_F(Prefabs, InstanceMayAddChildrenAndNestOtherPrefabs) {
    // The reference uses the nested instance's id, lead, while the scene's override below uses its
    // name, Lead.
    WriteFile("prefabs/squad.prefab.json", R"({"object": {"id": "squad", "children": [
        {"prefab": "prefabs/enemy.prefab.json", "id": "lead", "name": "Lead", "overrides": {"Test.Mover": {"_speed": 9}}}],
        "components": [{"type": "Test.Linker", "fields": {"_object": {"ref": "lead/Model"}}}]}})");
    Scene& scene = LoadScene("scenes/arena.scene.json", R"({"objects": [
        {"prefab": "prefabs/squad.prefab.json", "id": "s1", "children": [{"name": "Flag"}],
         "overrides": {"Lead:Test.Mover": {"_count": 4}}}]})");
    GameObject* squad = scene.Find("squad");
    ASSERT_NE(squad, nullptr);
    EXPECT_NE(squad->FindChild("Flag"), nullptr);
    // The speed of 9 comes from the squad prefab's override and the count of 4 from the scene's.
    // The outer override adds to the inner one instead of replacing it.
    EXPECT_FLOAT_EQ(Get<Mover>(scene, "squad/Lead")._speed, 9.0f);
    EXPECT_EQ(Get<Mover>(scene, "squad/Lead")._count, 4);
    EXPECT_EQ(squad->GetComponent<Linker>()->_object.Get(), scene.Find("squad/Lead/Model"));
}

}  // namespace
}  // namespace engine::testing
