/*
 * Loads small scene files and compares the resulting components with the JSON that set them. The
 * component and asset types declared here serve these tests; their Reflect functions bind JSON
 * names to members, and the fixture registers them under the names the scenes use before anything
 * is loaded. Later tests go past plain values to the limits of 64-bit numbers, one asset shared by
 * several components, references between objects, properties of the objects themselves, and types
 * whose engine base class is not their first base.
 */
#include <cmath>

#include "engine/assets/Instantiate.h"
#include "tests/engine/assets/AssetsTestSupport.h"

// Each kind of serialised field, read once from a scene file.
namespace engine::testing {
namespace {

// Some members come in pairs because their kind has two spellings in JSON: an enum by name or
// number, a colour as an array or hex string, a layer mask as names or bits.
struct AllKinds : Component {
    bool _flag = false;
    int _count = 0;
    std::uint8_t _small = 0;
    float _speed = 0;
    double _precise = 0;
    std::string _label;
    Mode _byName = Mode::Walk;
    Mode _byNumber = Mode::Walk;
    Vector2 _offset;
    Vector3 _direction;
    Quaternion _turn;
    Color _tint;
    Color _hexTint;
    AnimationCurve _curve;
    LayerMask _mask;
    LayerMask _bits;
    std::vector<int> _numbers;
    std::vector<Vector3> _points;
    Stats _stats;
    std::vector<Stats> _waves;
    std::shared_ptr<TestData> _data;
    std::shared_ptr<TestData> _noData;
    std::shared_ptr<SceneReference> _next;

    // Each string is the key used in the scene file, bound to its member by pointer. A member
    // without an entry here cannot be set from a file and stays at its initialiser.
    static void Reflect(TypeBuilder<AllKinds>& t) {
        t.Field("_flag", &AllKinds::_flag)
            .Field("_count", &AllKinds::_count)
            .Field("_small", &AllKinds::_small)
            .Field("_speed", &AllKinds::_speed)
            .Field("_precise", &AllKinds::_precise)
            .Field("_label", &AllKinds::_label)
            .Field("_byName", &AllKinds::_byName)
            .Field("_byNumber", &AllKinds::_byNumber)
            .Field("_offset", &AllKinds::_offset)
            .Field("_direction", &AllKinds::_direction)
            .Field("_turn", &AllKinds::_turn)
            .Field("_tint", &AllKinds::_tint)
            .Field("_hexTint", &AllKinds::_hexTint)
            .Field("_curve", &AllKinds::_curve)
            .Field("_mask", &AllKinds::_mask)
            .Field("_bits", &AllKinds::_bits)
            .Field("_numbers", &AllKinds::_numbers)
            .Field("_points", &AllKinds::_points)
            .Field("_stats", &AllKinds::_stats)
            .Field("_waves", &AllKinds::_waves)
            .Field("_data", &AllKinds::_data)
            .Field("_noData", &AllKinds::_noData)
            .Field("_next", &AllKinds::_next);
    }
};

/// A component with a 64-bit whole number.
struct Wide : Component {
    std::int64_t _big = 0;
    static void Reflect(TypeBuilder<Wide>& t) { t.Field("_big", &Wide::_big); }
};

/// A derived component that takes over its base's fields.
struct FastMover : Mover {
    float _boost = 0;
    // Base<Mover>() brings in the fields Mover registers, which is how "_speed" in a
    // Test.FastMover entry reaches the inherited member.
    static void Reflect(TypeBuilder<FastMover>& t) { t.Base<Mover>().Field("_boost", &FastMover::_boost); }
};

/// A component whose Component base is not its first base, so its address differs from the base's.
struct Flipper : IToggle, Component {
    // The members lie behind both bases, so code that took the Component address for the start of
    // Flipper would read and write the wrong bytes.
    std::string _name;
    float _speed = 0;
    void Toggle() override { _speed = -_speed; }
    static void Reflect(TypeBuilder<Flipper>& t) {
        t.Field("_name", &Flipper::_name).Field("_speed", &Flipper::_speed);
    }
};

/// A data asset whose Asset base is not its first base.
struct Tagged {
    virtual ~Tagged() = default;
    // Not reflected, so no file sets it. A write of _value at a wrong offset could disturb it,
    // which is why the test checks that it still reads "tagged". Together with the virtual
    // destructor it also gives this base a size, which moves Asset away from the start of
    // TaggedData.
    std::string tag = "tagged";
};
struct TaggedData : Tagged, Asset {
    int _value = 0;
    static void Reflect(TypeBuilder<TaggedData>& t) { t.Field("_value", &TaggedData::_value); }
};

class FieldKinds : public ContentTest {
protected:
    // GoogleTest builds a new fixture for each test, so registrations and files are made afresh.
    // Types have to be registered before a scene names them, since a load fails on an unknown
    // component type.
    FieldKinds() {
        GetEngine().Types().Register<AllKinds>("Test.AllKinds");
        GetEngine().Types().Register<FastMover>("Test.FastMover");
        GetEngine().Types().Register<Flipper>("Test.Flipper");
        GetEngine().Types().Register<TaggedData>("Test.TaggedData");
        GetEngine().Types().Register<Wide>("Test.Wide");
        // Both the shared asset and the kinds scene refer to this file, and a reference to a scene
        // that does not exist fails the load.
        WriteFile("scenes/levels/level2.scene.json", R"({"objects": []})");
        // Lists the same scene twice, as a bare path and as an object with a "scene" key, since
        // both spellings are accepted.
        WriteFile("data/shared.asset.json", R"({"type": "Test.Data", "fields": {"_value": 42,
            "_levels": ["scenes/levels/level2.scene.json", {"scene": "scenes/levels/level2.scene.json"}]}})");
    }
};

TEST_F(FieldKinds, EveryValueKindReadsRight) {
    Scene& scene = LoadScene("scenes/kinds.scene.json", R"({"objects": [{"id": "all", "components": [
        {"type": "Test.AllKinds", "fields": {
            "_flag": true, "_count": -7, "_small": 255, "_speed": 2.5, "_precise": 0.1, "_label": "héllo",
            "_byName": "Run", "_byNumber": 6,
            "_offset": [1, -2], "_direction": [0.5, 1, -3],
            "_turn": [0, 90, 0],
            "_tint": [1, 0, 0], "_hexTint": "#00FF0080",
            "_curve": [[0, 0], [1, 2, 0.5, -0.5]],
            "_mask": ["Player", "Ground"], "_bits": 5,
            "_numbers": [3, 1, 2], "_points": [[1, 2, 3], [4, 5, 6]],
            "_stats": {"_health": 10, "_armour": 0.5, "_tags": ["a", "b"]},
            "_waves": [{"_health": 1}, {"_health": 2, "_tags": ["boss"]}],
            "_data": {"asset": "data/shared.asset.json"}, "_noData": null,
            "_next": "scenes/levels/level2.scene.json"}},
        {"type": "Test.FastMover", "fields": {"_speed": 4, "_boost": 2}}]}]})");
    const AllKinds& all = Get<AllKinds>(scene, "all");

    EXPECT_TRUE(all._flag);
    EXPECT_EQ(all._count, -7);
    EXPECT_EQ(all._small, 255);
    EXPECT_FLOAT_EQ(all._speed, 2.5f);
    EXPECT_DOUBLE_EQ(all._precise, 0.1);
    EXPECT_EQ(all._label, "héllo");
    EXPECT_EQ(all._byName, Mode::Run);
    // The number 6 is matched against the values of Mode; it is not a position in the list of
    // names.
    EXPECT_EQ(all._byNumber, Mode::Fly);
    EXPECT_EQ(all._offset, Vector2(1, -2));
    EXPECT_EQ(all._direction, Vector3(0.5f, 1, -3));
    EXPECT_EQ(all._turn * Vector3::Forward(), Vector3::Right());  // Euler degrees about Y
    // The file gives three numbers, so alpha falls back to 1.
    EXPECT_EQ(all._tint, Color(1, 0, 0, 1));
    EXPECT_EQ(all._hexTint.g, 1.0f);
    // The last hex pair is alpha: 0x80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(all._hexTint.a, 128.0f / 255.0f, 1e-6f);
    // A key is [time, value] or [time, value, in tangent, out tangent]; the file has one of each.
    ASSERT_EQ(all._curve.Keys().size(), 2u);
    EXPECT_FLOAT_EQ(all._curve.Keys()[1].value, 2.0f);
    EXPECT_FLOAT_EQ(all._curve.Keys()[1].inTangent, 0.5f);
    EXPECT_FLOAT_EQ(all._curve.Keys()[1].outTangent, -0.5f);
    EXPECT_FLOAT_EQ(all._curve.Evaluate(1.0f), 2.0f);
    // Layer names become bit positions: Player is 1 and Ground is 2, so 0b010 | 0b100 = 0b110. The
    // plain number given to _bits is taken as the mask itself.
    EXPECT_EQ(all._mask.value, 0b110u);
    EXPECT_EQ(all._bits.value, 5u);
    EXPECT_EQ(all._numbers, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(all._points.size(), 2u);
    EXPECT_EQ(all._points[1], Vector3(4, 5, 6));
    EXPECT_EQ(all._stats._health, 10);
    EXPECT_FLOAT_EQ(all._stats._armour, 0.5f);
    EXPECT_EQ(all._stats._tags, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(all._waves.size(), 2u);
    EXPECT_EQ(all._waves[1]._health, 2);
    EXPECT_EQ(all._waves[1]._tags, (std::vector<std::string>{"boss"}));
    ASSERT_NE(all._data, nullptr);
    EXPECT_EQ(all._data->_value, 42);
    EXPECT_EQ(all._data->Path(), "data/shared.asset.json");
    ASSERT_EQ(all._data->_levels.size(), 2u);
    EXPECT_EQ(all._data->_levels[1]->Name(), "level2");
    EXPECT_EQ(all._noData, nullptr);
    ASSERT_NE(all._next, nullptr);
    EXPECT_EQ(all._next->Path(), "scenes/levels/level2.scene.json");
    EXPECT_EQ(all._next->Name(), "level2");

    const FastMover& fast = Get<FastMover>(scene, "all");
    EXPECT_FLOAT_EQ(fast._speed, 4.0f);
    EXPECT_FLOAT_EQ(fast._boost, 2.0f);
}

// Whole numbers are read exactly to the edge of 64 bits; one beyond a field's range, the signed
// 64-bit range included, is refused with its value instead of being read as the nearest limit.
TEST_F(FieldKinds, SixtyFourBitNumbersAreExactOrRefused) {
    const auto scene = [](const std::string& number) {
        return R"({"objects": [{"id": "w", "components": [{"type": "Test.Wide", "fields": {"_big": )" +
               number + "}}]}]}";
    };
    // A double has 53 bits of precision and would round 9223372036854775807 up to
    // 9223372036854775808, so the value has to stay an integer all the way to the field.
    EXPECT_EQ(Get<Wide>(LoadScene("scenes/max.scene.json", scene("9223372036854775807")), "w")._big,
              INT64_MAX);
    EXPECT_EQ(Get<Wide>(LoadScene("scenes/min.scene.json", scene("-9223372036854775808")), "w")._big,
              INT64_MIN);
    // The first is 2^63, one above the largest signed value; the second is 2^64 - 1, the largest
    // unsigned one; 1e19 exceeds the limit of about 9.22e18 in exponent form.
    for (const char* beyond : {"9223372036854775808", "18446744073709551615", "1e19"}) {
        SCOPED_TRACE(beyond);
        WriteFile("scenes/beyond.scene.json", scene(beyond));
        const auto load = Load("scenes/beyond.scene.json");
        ASSERT_TRUE(load->Failed());
        EXPECT_NE(load->Error().find("field '_big'"), std::string::npos) << load->Error();
        EXPECT_NE(load->Error().find("out of range"), std::string::npos) << load->Error();
        Scenes().UnloadSceneAsync("scenes/beyond.scene.json");
        StepFrames(1);
    }
}

TEST_F(FieldKinds, AnAssetIsOneSharedInstance) {
    // The second object spells the path with an extra "./", which names the same file, so sharing
    // has to work on the normalised path and not on the text.
    Scene& scene = LoadScene("scenes/shared.scene.json", R"({"objects": [
        {"id": "a", "components": [{"type": "Test.Holder", "fields": {"_data": {"asset": "data/shared.asset.json"}}}]},
        {"id": "b", "components": [{"type": "Test.Holder", "fields": {"_data": {"asset": "data/./shared.asset.json"}}}]}]})");
    const Holder& a = Get<Holder>(scene, "a");
    const Holder& b = Get<Holder>(scene, "b");
    // Two null pointers would compare equal, so this has to hold before the next comparison means
    // anything.
    ASSERT_NE(a._data, nullptr);
    EXPECT_EQ(a._data, b._data);
    EXPECT_EQ(a._data, GetEngine().Assets().LoadAs<TestData>("data/shared.asset.json"));
}

TEST_F(FieldKinds, ReferencesResolveToObjectsTransformsAndComponents) {
    // The linker comes before the objects it points to, so its references cannot be resolved until
    // those have been built. A path starts with an object's id and goes on through child names.
    // The null in _targets is allowed and keeps its place in the list.
    Scene& scene = LoadScene("scenes/refs.scene.json", R"({"objects": [
        {"id": "linker", "components": [{"type": "Test.Linker", "fields": {
            "_object": {"ref": "player/Model"},
            "_transform": {"ref": "player/Model/Hips"},
            "_mover": {"ref": "player"},
            "_named": {"ref": "player", "component": "Test.Switch"},
            "_toggle": {"ref": "player"},
            "_targets": [{"ref": "player"}, null, {"ref": "later"}]}}]},
        {"id": "player", "components": [{"type": "Test.Mover"}, {"type": "Test.Switch"}],
         "children": [{"name": "Model", "children": [{"name": "Hips"}]}]},
        {"id": "later", "name": "Shown Name"}]})");
    const Linker& linker = Get<Linker>(scene, "linker");
    GameObject* player = scene.Find("player");
    ASSERT_NE(player, nullptr);

    EXPECT_EQ(linker._object.Get(), scene.Find("player/Model"));
    EXPECT_EQ(linker._transform.Get(), &scene.Find("player/Model/Hips")->GetTransform());
    EXPECT_EQ(linker._mover.Get(), player->GetComponent<Mover>());
    EXPECT_EQ(linker._named.Get(), player->GetComponent<Switch>());
    EXPECT_EQ(linker._toggle.Get(), player->GetComponent<IToggle>());
    ASSERT_EQ(linker._targets.size(), 3u);
    EXPECT_EQ(linker._targets[0].Get(), player);
    EXPECT_TRUE(linker._targets[1].IsMissing());
    // The file refers to this object by its id 'later', while Find is given its name, which
    // differs here.
    EXPECT_EQ(linker._targets[2].Get(), scene.Find("Shown Name"));
}

TEST_F(FieldKinds, ObjectPropertiesReadFromTheFile) {
    Scene& scene = LoadScene("scenes/props.scene.json", R"({"objects": [
        {"id": "a", "name": "Crate", "active": false, "layer": "Ground", "position": [1, 2, 3],
         "rotation": [90, 0, 0], "scale": [2, 2, 2],
         "components": [{"type": "Test.Mover", "enabled": false}]},
        {"id": "b", "layer": 31}]})");
    GameObject* crate = scene.Find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_FALSE(crate->ActiveSelf());
    EXPECT_EQ(crate->Layer(), 2);
    EXPECT_EQ(crate->GetTransform().LocalPosition(), Vector3(1, 2, 3));
    // A turn of 90 degrees about X tips forward straight down, which pins the sign of the angle as
    // well as the axis.
    EXPECT_EQ(crate->GetTransform().Forward(), Vector3::Down());
    EXPECT_EQ(crate->GetTransform().LocalScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(crate->GetComponent<Mover>()->Enabled());
    // 31 is the highest layer a file may give, as 32 is refused as out of range. The file gives
    // this object no name, so it is found under its id.
    EXPECT_EQ(scene.Find("b")->Layer(), 31);
}

TEST_F(FieldKinds, FieldsOfTypesWhoseBaseIsNotFirstAreReadAndCopied) {
    WriteFile("data/tagged.asset.json", R"({"type": "Test.TaggedData", "fields": {"_value": 9}})");
    Scene& scene = LoadScene("scenes/flip.scene.json", R"({"objects": [{"id": "f", "components": [
        {"type": "Test.Flipper", "fields": {"_name": "flip", "_speed": 2}}]}]})");
    const Flipper& flipper = Get<Flipper>(scene, "f");
    EXPECT_EQ(flipper._name, "flip");
    EXPECT_FLOAT_EQ(flipper._speed, 2.0f);

    // The position of Component inside Flipper has to be right again when the fields are written
    // to the copy.
    const Flipper& copy = Instantiate(flipper);
    EXPECT_EQ(copy._name, "flip");
    EXPECT_FLOAT_EQ(copy._speed, 2.0f);

    auto data = GetEngine().Assets().LoadAs<TaggedData>("data/tagged.asset.json");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->_value, 9);
    EXPECT_EQ(data->tag, "tagged");
}

}  // namespace
}  // namespace engine::testing
