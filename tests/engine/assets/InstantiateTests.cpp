/*
 * Checks what Instantiate produces from prefab templates and from live objects: which references
 * are redirected, when the copy's callbacks run, where it is placed and which scene it joins. Most
 * tests copy a coin prefab written by the fixture, whose components refer to the coin itself and
 * to its child. Recorder components write their callbacks to a shared journal, so a test clears it
 * after any setup that may have added entries.
 */
#include "engine/assets/Instantiate.h"
#include "tests/engine/assets/AssetsTestSupport.h"

// Run-time copies of templates and live objects.
namespace engine::testing {
namespace {

class Instantiating : public ContentTest {
protected:
    // Every reference in this prefab stays inside the prefab, so in a correct copy each must lead
    // to the copy's own parts. They cover an object, a named component, an interface and a list.
    Instantiating() {
        WriteFile("prefabs/coin.prefab.json", R"({"object": {"id": "coin",
            "components": [{"type": "Test.Recorder", "fields": {"_label": "coin"}},
                           {"type": "Test.Linker", "fields": {"_object": {"ref": "coin/Shine"},
                                                              "_named": {"ref": "coin/Shine", "component": "Test.Mover"},
                                                              "_toggle": {"ref": "coin"},
                                                              "_targets": [{"ref": "coin"}]}},
                           {"type": "Test.Switch", "fields": {"_on": true}}],
            "children": [{"name": "Shine", "position": [0, 1, 0],
                          "components": [{"type": "Test.Mover", "fields": {"_speed": 3}}]}]}})");
    }
    // The reference returned points into the asset, which `_prefab` keeps alive for the rest of
    // the test. It throws because GoogleTest's fatal assertions only work in functions returning
    // void.
    const GameObject& Template() {
        _prefab = GetEngine().Assets().LoadAs<PrefabAsset>("prefabs/coin.prefab.json");
        if (!_prefab) {
            throw std::runtime_error("coin prefab did not load");
        }
        return _prefab->Root();
    }

private:
    std::shared_ptr<PrefabAsset> _prefab;
};

TEST_F(Instantiating, CopiesOfATemplatePointIntoThemselves) {
    const GameObject& coin = Template();
    GameObject& first = Instantiate(coin);
    GameObject& second = Instantiate(coin);

    // Two copies are checked so that a link to the template or to the other copy would be noticed.
    for (GameObject* copy : {&first, &second}) {
        EXPECT_EQ(copy->GetScene(), &GetScene());
        const Linker& linker = *copy->GetComponent<Linker>();
        GameObject* shine = copy->FindChild("Shine");
        ASSERT_NE(shine, nullptr);
        EXPECT_EQ(shine->GetTransform().LocalPosition(), Vector3(0, 1, 0));
        EXPECT_FLOAT_EQ(shine->GetComponent<Mover>()->_speed, 3.0f);
        EXPECT_EQ(linker._object.Get(), shine);
        EXPECT_EQ(linker._named.Get(), shine->GetComponent<Mover>());
        EXPECT_EQ(linker._toggle.Get(), copy->GetComponent<IToggle>());
        ASSERT_EQ(linker._targets.size(), 1u);
        EXPECT_EQ(linker._targets[0].Get(), copy);
        EXPECT_TRUE(copy->GetComponent<Switch>()->_on);
    }
    EXPECT_NE(&first, &second);
    // Making copies must not redirect the template's own references.
    EXPECT_EQ(coin.GetComponent<Linker>()->_object.Get(), coin.FindChild("Shine"));
}

TEST_F(Instantiating, CopyWakesBeforeReturningAndTheTemplateNeverRuns) {
    const GameObject& coin = Template();
    GameObject& copy = Instantiate(coin);
    // Awake and OnEnable have run by the time Instantiate returns, whereas Start waits for a frame
    // to be stepped.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake:coin", "OnEnable:coin"}));
    EXPECT_EQ(copy.GetComponent<Recorder>()->awakeCalls, 1);
    StepFrames(2);
    EXPECT_EQ(Journal().back(), "Start:coin");
    EXPECT_EQ(coin.GetComponent<Recorder>()->awakeCalls, 0);
    // The template belongs to no scene, which is why stepping frames never wakes it.
    EXPECT_EQ(coin.GetScene(), nullptr);
}

// The tree is Hub > Arm > Hand and only Arm is copied. Hand lies inside the copied part, so the
// link to it moves to the new Hand; Hub lies outside, so links to its mover and transform stay as
// they were.
TEST_F(Instantiating, ReferencesOutsideTheCopiedTreeAreKept) {
    GameObject& hub = CreateObject("Hub");
    GameObject& arm = CreateObject("Arm", &hub);
    GameObject& hand = CreateObject("Hand", &arm);
    Mover& hubMover = hub.AddComponent<Mover>();
    Linker& linker = arm.AddComponent<Linker>();
    linker._object = Ref<GameObject>(&hand);
    linker._mover = Ref<Mover>(&hubMover);
    linker._transform = Ref<Transform>(&hub.GetTransform(), &hub);

    // Given a component, Instantiate copies its whole object with the children and returns the
    // matching component of the copy.
    Linker& copy = Instantiate(linker);

    EXPECT_NE(&copy, &linker);
    EXPECT_EQ(copy._object.Get(), copy.GetGameObject().FindChild("Hand"));
    EXPECT_NE(copy._object.Get(), &hand);
    EXPECT_EQ(copy._mover.Get(), &hubMover);
    EXPECT_EQ(copy._transform.Get(), &hub.GetTransform());
}

TEST_F(Instantiating, PlacesTheCopyAtAWorldPose) {
    const GameObject& coin = Template();
    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    GameObject& loose = Instantiate(coin, Vector3(4, 5, 6), turn);
    EXPECT_EQ(loose.GetTransform().Position(), Vector3(4, 5, 6));
    EXPECT_EQ(loose.GetTransform().Forward(), Vector3::Right());

    GameObject& parent = CreateObject("Parent");
    parent.GetTransform().SetLocalPosition(Vector3(10, 0, 0));
    parent.GetTransform().SetLocalRotation(Quaternion::Euler(0, -90, 0));
    // The pose is in world space even under a parent. The offset from the parent is (4,5,6) -
    // (10,0,0) = (-6,5,6); undoing the parent's -90 degree turn gives a local position of (6,5,6).
    GameObject& child = Instantiate(coin, Vector3(4, 5, 6), turn, &parent.GetTransform());
    EXPECT_EQ(child.Parent(), &parent);
    EXPECT_EQ(child.GetTransform().Position(), Vector3(4, 5, 6));
    EXPECT_EQ(child.GetTransform().Forward(), Vector3::Right());
    // Shine sits one unit above the coin, and a turn about Y leaves that offset alone: 5 + 1 = 6.
    EXPECT_EQ(child.FindChild("Shine")->GetTransform().Position(), Vector3(4, 6, 6));
}

TEST_F(Instantiating, UnderAParentJoinsTheParentsScene) {
    Scene& other = LoadScene("scenes/other.scene.json", R"({"objects": [{"name": "Holder"}]})");
    // Without a pose the copy keeps the template's local position under the new parent, and takes
    // its scene from that parent.
    GameObject& copy = Instantiate(Template(), &other.Find("Holder")->GetTransform());
    EXPECT_EQ(copy.GetScene(), &other);
    EXPECT_EQ(copy.Parent(), other.Find("Holder"));
    EXPECT_EQ(copy.GetTransform().LocalPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(copy.GetComponent<Recorder>()->awakeCalls, 1);
}

TEST_F(Instantiating, InactiveOriginalGivesAnInactiveCopyThatWakesOnActivation) {
    GameObject& original = CreateObject("Sleeper");
    original.AddComponent<Recorder>()._label = "sleeper";
    original.SetActive(false);
    // The original was active when its Recorder was added, so its own callbacks must be cleared
    // before the copy's are checked.
    Journal().clear();

    GameObject& copy = Instantiate(original);
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_TRUE(Journal().empty());
    copy.SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake:sleeper", "OnEnable:sleeper"}));
}

TEST_F(Instantiating, AnInactiveCopyOfAnActiveTemplateWakesOnlyWhenActivated) {
    Journal().clear();
    GameObject& copy = InstantiateInactive(Template());
    EXPECT_FALSE(copy.ActiveSelf());
    // Only the copy is made inactive; the shared template must keep its flag, or later copies
    // would start asleep.
    EXPECT_TRUE(Template().ActiveSelf());
    EXPECT_EQ(copy.GetScene(), &GetScene());
    EXPECT_TRUE(Journal().empty());
    copy.SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake:coin", "OnEnable:coin"}));
}

// Never registered, so there is no list of fields to copy it by.
struct Unregistered : Component {};

TEST_F(Instantiating, UnregisteredComponentCannotBeCopied) {
    GameObject& original = CreateObject("Odd");
    original.AddComponent<Unregistered>();
    // Counted first to show that the refused copy leaves no partly built object in the scene.
    const std::size_t roots = GetScene().RootObjects().size();
    EXPECT_THROW(Instantiate(original), InvalidOperationError);
    EXPECT_EQ(GetScene().RootObjects().size(), roots);
}

}  // namespace
}  // namespace engine::testing
