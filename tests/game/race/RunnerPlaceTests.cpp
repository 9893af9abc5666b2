/*
 * Checks how a racer's place is computed, written to a label and animated. Two tests call the
 * static functions with plain numbers; the fixture tests spawn a small race from JSON, hand the
 * placing component its racers with SetTargets, start it with EnableInGame, then move bodies and
 * step frames before reading the label. That order matters, because enabling without targets
 * throws. A recorder on the label's animator counts raise and lower triggers, which shows whether
 * a pass changed the place or left it alone. The final test covers a separate component that
 * measures straight-line distance.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Errors.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/body/CharacterPhysics.h"
#include "game/frame/StartGame.h"
#include "game/race/DeterminantPlace.h"
#include "game/race/RunnerPlace.h"
#include "tests/support/GameContentFixture.h"

namespace Rework::testing {
namespace {

TEST(RunnerPlaceOrdinalTests, WritesCorrectEnglishOrdinals) {
    const std::vector<std::string> expected = {
        "1st",  "2nd",  "3rd",  "4th",  "5th",  "6th",  "7th",  "8th",  "9th",  "10th", "11th", "12th",
        "13th", "14th", "15th", "16th", "17th", "18th", "19th", "20th", "21st", "22nd", "23rd", "24th"};
    // The range covers the teens, where 11, 12 and 13 take "th", and the return of "st", "nd" and
    // "rd" at 21 to 23.
    for (int place = 1; place <= 24; ++place) {
        EXPECT_EQ(RunnerPlace::Ordinal(place), expected[place - 1]);
    }
    // Above one hundred the last two digits decide: 101 ends in 01 and takes "st", while 111 and
    // 112 end in teens and take "th".
    EXPECT_EQ(RunnerPlace::Ordinal(101), "101st");
    EXPECT_EQ(RunnerPlace::Ordinal(111), "111th");
    EXPECT_EQ(RunnerPlace::Ordinal(112), "112th");
}

TEST(RunnerPlaceOrderTests, CountsOnlyTheDistanceLeftAlongTheCourse) {
    using engine::Vector3;
    const Vector3 finish(0, 0, 100);
    const Vector3 forward(0, 0, 1);
    struct Case {
        Vector3 player;
        std::vector<Vector3> enemies;
        int place;
        const char* what;
    };
    // The distance left is measured along the course and keeps its sign. In the third row the
    // player has 90 left and the opponents 95, 90 and 80, so two are not behind the player and the
    // place is 3. In the last row the player has -30 left against -20 and ranks first; absolute
    // values would give 30 against 20 and reverse them.
    const Case cases[] = {
        {{0, 0, 10}, {}, 1, "no opponents: always first"},
        {{0, 0, 10}, {{0, 0, 10}}, 2, "level with an opponent: placed behind it"},
        {{0, 0, 10}, {{0, 0, 5}, {0, 0, 10}, {0, 0, 20}}, 3, "behind the tie and the leader"},
        {{0, 0, 50}, {{40, 0, 49}, {-40, 9, 49}}, 1, "sideways and height offsets do not count"},
        {{0, 0, 99}, {{0, 0, 120}}, 2, "a racer past the finish ranks ahead"},
        {{0, 0, 130}, {{0, 0, 120}}, 1, "further past the finish ranks further ahead"},
    };
    for (const Case& c : cases) {
        // The row's text is added to the failure message, since the line number is the same for
        // all rows.
        EXPECT_EQ(RunnerPlace::Place(c.player, c.enemies, finish, forward), c.place) << c.what;
    }
    // The course direction is used as given: a longer vector scales every distance alike.
    EXPECT_EQ(RunnerPlace::Place({0, 0, 10}, {{0, 0, 20}}, finish, {0, 0, 7}), 2);
    // A course running along -x.
    EXPECT_EQ(RunnerPlace::Place({-30, 0, 0}, {{-20, 0, 0}}, {-100, 0, 0}, {-1, 0, 0}), 1);
}

/// Counts the triggers set on an animator.
struct TriggerRecorder {
    // The handler keeps this recorder's address, so the recorder must stay where it was built.
    // Copying or moving it would leave the counts going to the old object.
    explicit TriggerRecorder(engine::Animator& animator) {
        animator.ParameterWritten.Add([this](int hash) {
            // The comparison adds 1 on a match and 0 otherwise, so writes to other animator
            // parameters leave both counts alone.
            raises += hash == engine::Animator::StringToHash("Raise");
            lowers += hash == engine::Animator::StringToHash("Lower");
        });
    }
    void Clear() { raises = lowers = 0; }
    int raises = 0;
    int lowers = 0;
};

// Builds the JSON of one racer at the given z. The body is kinematic and without gravity, so
// nothing but the test moves it and the expected places stay exact. The id is used twice because
// CharacterPhysics refers to the rigidbody on its own object.
std::string Body(const std::string& id, float z) {
    return R"({"id": ")" + id + R"(", "position": [0, 0, )" + std::to_string(z) + R"(], "components": [
      {"type": "engine.Rigidbody", "fields": {"_isKinematic": true, "_useGravity": false}},
      {"type": "engine.CapsuleCollider", "fields": {"_center": [0, 1, 0]}},
      {"type": "Rework.CharacterPhysics", "fields": {"_rigidbody": {"ref": ")" +
           id + R"("}}}]})";
}

/// A label with the game's place-label animator, a finish at z = 100, the player at z = 0 and
/// three opponents at z = 10, 20, 30 (the player starts 4th).
class RunnerPlaceTests : public GameContentFixture {
protected:
    RunnerPlaceTests() : GameContentFixture(ContentFolder::Scratch) {
        const std::filesystem::path content(KNOCKABOUT_CONTENT_DIR);
        // The label runs on the game's own controller and clips, copied to the same relative paths
        // so that the references inside them still resolve. The folders come first because
        // copy_file does not create them.
        for (const char* file : {"anim/place-label.controller.json", "anim/ui/place_idle.clip.json",
                                 "anim/ui/place_raise.clip.json", "anim/ui/place_lower.clip.json"}) {
            std::filesystem::create_directories((scratch.Path() / file).parent_path());
            std::filesystem::copy_file(content / file, scratch.Path() / file);
        }
        // The label starts with the text "authored", which is no ordinal, so a test can tell that
        // the placing has not written yet.
        Write("race.prefab.json", R"({"object": {"id": "race", "children": [
          {"id": "label", "components": [{"type": "engine.Text", "fields": {"_text": "authored"}},
            {"type": "engine.Animator", "fields": {"_controller": {"asset": "anim/place-label.controller.json"}}}]},
          {"id": "finish", "position": [0, 0, 100]},
          {"id": "placing", "components": [{"type": "RunnerPlace", "fields": {
            "_placeText": {"ref": "label", "component": "engine.Text"}, "_finish": {"ref": "finish"}}}]},
          {"id": "gate", "components": [{"type": "StartGame", "fields": {"_startablesGameObjects": [{"ref": "placing"}]}}]},
          )" + Body("player", 0) + ", " +
                                      Body("e0", 10) + ", " + Body("e1", 20) + ", " + Body("e2", 30) + "]}}");
        engine::GameObject& race = Spawn("race.prefab.json");
        _race = &race;
        _placing = race.FindChild("placing")->GetComponent<RunnerPlace>();
        _label = race.FindChild("label")->GetComponent<engine::Text>();
        // The recorder attaches before a test can enable the placing, so the very first trigger is
        // counted too.
        _triggers.emplace(*race.FindChild("label")->GetComponent<engine::Animator>());
        _player = BodyOf("player");
        for (const char* id : {"e0", "e1", "e2"}) {
            // The order is kept, so _enemies[2] is the opponent in front at z = 30.
            _enemies.push_back(BodyOf(id));
        }
    }

    CharacterPhysics* BodyOf(const std::string& name) {
        return _race->FindChild(name)->GetComponent<CharacterPhysics>();
    }
    // Moves the body through its rigidbody and puts x and y back to 0.
    static void MoveTo(CharacterPhysics* body, float z) { body->Rigidbody()->SetPosition({0, 0, z}); }
    const std::string& Label() const { return _label->GetText(); }
    std::vector<IRacerBody*> Enemies() const { return {_enemies.begin(), _enemies.end()}; }

    engine::GameObject* _race = nullptr;
    RunnerPlace* _placing = nullptr;
    engine::Text* _label = nullptr;
    // Optional because the animator it needs exists only after the prefab is spawned; emplace then
    // builds it in place, as its handler requires.
    std::optional<TriggerRecorder> _triggers;
    CharacterPhysics* _player = nullptr;
    std::vector<CharacterPhysics*> _enemies;
};

TEST_F(RunnerPlaceTests, IdleUntilEnabledThenAtOnceAndEveryFrame) {
    _placing->SetTargets(_player, Enemies());
    // Setting the targets alone must not start the routine, however many frames pass.
    StepFrames(2);
    EXPECT_EQ(Label(), "authored");

    _placing->EnableInGame();
    EXPECT_EQ(Label(), "4th") << "first pass inside EnableInGame";
    EXPECT_EQ(_triggers->raises, 1) << "the first place written in a level always raises";
    // At 25 the player has passed the opponents at 10 and 20, and only the one at 30 is still
    // ahead.
    MoveTo(_player, 25);
    StepFrames(1);
    EXPECT_EQ(Label(), "2nd");
    MoveTo(_player, 30);
    StepFrames(1);
    EXPECT_EQ(Label(), "2nd") << "level with the leader: behind it";
    MoveTo(_player, 31);
    StepFrames(1);
    EXPECT_EQ(Label(), "1st");
}

TEST_F(RunnerPlaceTests, TheStartGateStartsThePlacing) {
    _placing->SetTargets(_player, Enemies());
    StartGame* gate = _race->FindChild("gate")->GetComponent<StartGame>();
    StepFrames(1);  // the gate gathers its participants when it starts
    EXPECT_EQ(Label(), "authored");
    // Without a level loader the gate fails when it reports the start, after its participants.
    EXPECT_THROW(gate->StartLevel(), engine::InvalidOperationError);
    // The place is already on the label although StartLevel threw, so the placing was enabled
    // before the failing step. The frame stepped below shows that its routine also survives the
    // exception.
    EXPECT_EQ(Label(), "4th");
    MoveTo(_player, 35);
    StepFrames(1);
    EXPECT_EQ(Label(), "1st");
}

TEST_F(RunnerPlaceTests, AnimatesOnlyRealChangesOfPlace) {
    _placing->SetTargets(_player, Enemies());
    MoveTo(_player, 15);
    _placing->EnableInGame();
    ASSERT_EQ(Label(), "3rd");
    // Enabling has already raised once for the first place, so the counts restart here and cover
    // only the moves below.
    _triggers->Clear();

    StepFrames(3);
    EXPECT_EQ(_triggers->raises + _triggers->lowers, 0) << "staying in place sets no trigger";
    MoveTo(_player, 25);
    // Three frames instead of one: a routine that fired on each pass would count 3 here.
    StepFrames(3);
    EXPECT_EQ(Label(), "2nd");
    EXPECT_EQ(_triggers->raises, 1) << "overtaking one opponent raises once";
    EXPECT_EQ(_triggers->lowers, 0);
    MoveTo(_player, 15);
    StepFrames(3);
    EXPECT_EQ(Label(), "3rd");
    EXPECT_EQ(_triggers->raises, 1);
    EXPECT_EQ(_triggers->lowers, 1) << "falling back lowers once";
}

TEST_F(RunnerPlaceTests, EnablingTwiceRunsOneRoutineAndDisablingKeepsTheLastPlace) {
    _placing->SetTargets(_player, Enemies());
    _placing->EnableInGame();
    _placing->EnableInGame();
    EXPECT_EQ(_triggers->raises, 1) << "the restart does not reset the place shown";
    _placing->DisableInGame();
    // At 50 the player leads everyone, so a routine still running would turn the label to "1st".
    MoveTo(_player, 50);
    StepFrames(3);
    EXPECT_EQ(Label(), "4th") << "no routine is left running";
    _placing->DisableInGame();  // stopping a stopped routine does nothing

    _triggers->Clear();
    // Called directly while the routine is stopped, this replaces the shown 4 with 1.
    _placing->ChangeUIText(1);
    EXPECT_EQ(Label(), "1st");
    EXPECT_EQ(_triggers->raises, 1) << "the win still animates and rewrites the label";

    // The player still stands at 50, so the first pass computes 1 again, equal to the place
    // already shown.
    _placing->EnableInGame();
    EXPECT_EQ(Label(), "1st") << "restarted with the player now in front";
    EXPECT_EQ(_triggers->raises, 1) << "no new trigger: the place did not change";
}

TEST_F(RunnerPlaceTests, TheRacersOfTheFirstPassStayAndGoneBodiesDropOut) {
    _placing->SetTargets(_player, Enemies());
    _placing->EnableInGame();
    // With the new, empty list the place would be 1st, so an unchanged "4th" proves that the
    // routine works from its earlier list.
    _placing->SetTargets(_player, {});
    StepFrames(1);
    EXPECT_EQ(Label(), "4th") << "a running routine keeps the racers it began with";

    // This removes the opponent at z = 30; those at 10 and 20 are still ahead of the player at 0,
    // which gives 3rd.
    engine::Destroy(_enemies[2]->GetGameObject());
    StepFrames(2);
    EXPECT_EQ(Label(), "3rd") << "a destroyed opponent no longer counts";

    engine::Destroy(_player->GetGameObject());
    StepFrames(2);
    EXPECT_EQ(Label(), "3rd") << "without the player's body the label stays as it was";
}

TEST_F(RunnerPlaceTests, TargetsAreCheckedBeforeTheRaceStarts) {
    EXPECT_THROW(_placing->EnableInGame(), engine::InvalidOperationError);
    // A try block is used instead of EXPECT_THROW because the name of the refused parameter is
    // checked as well.
    try {
        _placing->SetTargets(nullptr, Enemies());
        FAIL() << "a null player is refused";
    } catch (const engine::ArgumentNullError& error) {
        EXPECT_EQ(error.ParamName(), "player");
    }
    // The same component accepts valid targets after both refusals, so a failed call does not
    // block a later start.
    _placing->SetTargets(_player, {});
    _placing->EnableInGame();
    EXPECT_EQ(Label(), "1st") << "with no opponents the player is always first";
}

TEST_F(RunnerPlaceTests, DeterminantPlaceMeasuresTheStraightLine) {
    Write("determinant.prefab.json",
          R"({"object": {"id": "d", "children": [{"id": "goal", "position": [3, 0, 4]},
      {"id": "measure", "components": [{"type": "DeterminantPlace", "fields": {"_finish": {"ref": "goal"}}}]}]}})");
    engine::GameObject& root = Spawn("determinant.prefab.json");
    const DeterminantPlace* place = root.FindChild("measure")->GetComponent<DeterminantPlace>();
    engine::GameObject& runner = CreateObject("runner");
    // From the origin to (3, 0, 4) is the square root of 9 + 16, which is 5. Measured along z
    // alone it would be 4.
    EXPECT_FLOAT_EQ(place->GetDistance(runner.GetTransform()), 5.0f) << "sideways offsets count too";
    // A component added in code has no _finish assigned, and asking it for a distance throws.
    EXPECT_THROW(CreateObject("unset").AddComponent<DeterminantPlace>().GetDistance(runner.GetTransform()),
                 engine::InvalidOperationError);
}

}  // namespace
}  // namespace Rework::testing
