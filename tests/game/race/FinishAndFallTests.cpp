/*
 * Checks the two trigger volumes of the course and the points handed out by the finish box. Racers
 * are carried or dropped into a volume by hand, and listeners on the triggers collect what is
 * reported. The finish trigger makes the entering racer win before it raises its event, so a
 * listener already sees the racer's outcome. Bodies that carry no WinnableCharacter pass through
 * both volumes unreported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/PuppetController.h"
#include "game/player/JoystickMover.h"
#include "game/race/FallTrigger.h"
#include "game/race/FinishBox.h"
#include "game/race/FinishTrigger.h"
#include "tests/game/race/RaceFixture.h"

namespace Rework::testing {
namespace {

/// What the finish trigger reported, with what the racer showed at that moment.
struct FinishRecorder {
    std::vector<std::string> finished;
    std::vector<bool> triggeredWhenReported;
    void Listen(FinishTrigger& trigger) {
        // The handler keeps a pointer to this recorder, so the recorder has to stay alive and in
        // place for as long as the trigger can fire.
        trigger.CharacterFinished.Add([this](WinnableCharacter& character) {
            finished.push_back(character.GetGameObject().Name());
            // The flag is read inside the event. Read after the carry, it would be true whichever
            // of win and report came first.
            triggeredWhenReported.push_back(character.TriggeredOnce());
        });
    }
};

class FinishAndFallTests : public RaceFixture {};

TEST_F(FinishAndFallTests, TheFinishWinsTheEnteringRacerBeforeReportingIt) {
    LoadCourse(1);
    FinishRecorder recorder;
    recorder.Listen(On<FinishTrigger>("finish"));
    JoystickMover& mover = On<JoystickMover>("player");
    mover.Enable();
    EXPECT_FALSE(Character("player").TriggeredOnce());

    CarryThroughFinish("player");
    EXPECT_EQ(recorder.finished, std::vector<std::string>{"player"});
    EXPECT_EQ(recorder.triggeredWhenReported, std::vector<bool>{true});
    EXPECT_TRUE(Character("player").TriggeredOnce());
    EXPECT_FALSE(mover.Updating());
    // The animator needs a frame to enter the state that the win asked for.
    StepFrames(1);
    EXPECT_TRUE(Plays("player", "VictoryAnimation"));
    // The puppet copies the victory animation; the main body stays simulated.
    EXPECT_EQ(Puppet("player").Mode(), engine::PuppetMode::Kinematic);
    EXPECT_FALSE(On<engine::Rigidbody>("player").IsKinematic());
    EXPECT_TRUE(On<engine::Rigidbody>("player").DetectCollisions());
}

TEST_F(FinishAndFallTests, ALateFinisherStillWinsAndAReEntryIsReportedAgain) {
    LoadCourse(1);
    FinishRecorder recorder;
    recorder.Listen(On<FinishTrigger>("finish"));
    CarryThroughFinish("player");

    // Defeated at the decision; back on its feet (as after a hit) it still reaches the finish.
    On<CharacterPhysics>("enemy0").Enable();
    CarryThroughFinish("enemy0");
    StepFrames(1);
    EXPECT_EQ(recorder.finished, (std::vector<std::string>{"player", "enemy0"}));
    EXPECT_EQ(Puppet("enemy0").Mode(), engine::PuppetMode::Kinematic);
    EXPECT_TRUE(Plays("enemy0", "VictoryAnimation"));

    // Moving on to z = 25 takes the body out of the 1 m deep trigger around z = 20, so the way
    // back counts as a new entry.
    Carry("player", {0, 0.05f, 25});
    Carry("player", {0, 0.05f, 20});
    EXPECT_EQ(recorder.finished, (std::vector<std::string>{"player", "enemy0", "player"}));
    EXPECT_EQ(Shown(), std::vector<std::string>{"win"}) << "only the first finisher decides";
}

TEST_F(FinishAndFallTests, BodiesWithoutAWinnableCharacterAreIgnoredByBothVolumes) {
    // The extra objects start with a comma because they are appended to an object list that
    // already has entries.
    LoadCourse(0, R"(,
  {"id": "bomb", "position": [0, 1, 10], "components": [
    {"type": "engine.SphereCollider"}, {"type": "engine.Rigidbody", "fields": {"_isKinematic": true}}]},
  {"id": "limb", "position": [9, 1, 0], "components": [
    {"type": "engine.BoxCollider"}, {"type": "engine.Rigidbody"}]})");
    FinishRecorder finishes;
    finishes.Listen(On<FinishTrigger>("finish"));
    int falls = 0;
    On<FallTrigger>("fall").CharacterFall.Add([&falls](WinnableCharacter&) { ++falls; });

    // The bomb is kinematic, so Carry moves it through the finish with MovePosition.
    Carry("bomb", {0, 1, 20});
    StepSeconds(2);  // the limb drops beside the course into the fall volume
    // The fall volume is 2 m high around y = -10, so its top lies at -9. A centre below that shows
    // that the limb did reach the volume, and that the zero count is not just a miss.
    EXPECT_LT(On<engine::Rigidbody>("limb").Position().y, -9);
    EXPECT_TRUE(finishes.finished.empty());
    EXPECT_EQ(falls, 0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FinishAndFallTests, TheFallVolumeReportsEachRacerThatDropsIntoIt) {
    LoadCourse(1);
    std::vector<std::string> fallen;
    On<FallTrigger>("fall").CharacterFall.Add(
        [&fallen](WinnableCharacter& character) { fallen.push_back(character.GetGameObject().Name()); });
    PushOffCourse("player");
    StepSeconds(2);
    // Comparing the whole list also proves that the player is reported once and that the opponent
    // left on the course is not reported.
    EXPECT_EQ(fallen, std::vector<std::string>{"player"});
}

TEST_F(FinishAndFallTests, OutcomesBeforeInitAreAClearError) {
    // The object has no TestRacerSetup, so nothing calls Init on this character.
    WinnableCharacter& character = CreateObject("Loose").AddComponent<WinnableCharacter>();
    EXPECT_THROW(character.Win(), engine::InvalidOperationError);
    EXPECT_THROW(character.LoseWithAnimation(), engine::InvalidOperationError);
    EXPECT_THROW(character.LoseWithRagdoll(), engine::InvalidOperationError);
    // A refused outcome must not mark the character as triggered.
    EXPECT_FALSE(character.TriggeredOnce());
}

TEST_F(FinishAndFallTests, RandomPointsFillTheEllipseAtTheCentresHeight) {
    LoadCourse(0, R"(,
  {"id": "unitBox", "position": [3, 2, -4], "components": [{"type": "Rework.FinishBox"}]})");
    struct Case {
        const char* box;
        engine::Vector3 centre;
        float halfX, halfZ;
    };
    // Half extents follow from the size: finishBox is 8 by 4, giving 4 and 2. The unit box sets no
    // size and is expected to measure 1 by 1.
    for (const Case& c : {Case{"unitBox", {3, 2, -4}, 0.5f, 0.5f}, Case{"finishBox", {0, 0, 25}, 4, 2}}) {
        SCOPED_TRACE(c.box);
        const FinishBox& box = On<FinishBox>(c.box);
        float widest = 0;
        for (int i = 0; i < 500; ++i) {
            const engine::Vector3 p = box.GetRandomPoint();
            // Dividing by the half extents maps the ellipse to a unit circle. For finishBox, x = 4
            // and z = 25 give u = 1 and v = 0, exactly on the rim; the limit just above 1 leaves
            // room for rounding.
            const float u = (p.x - c.centre.x) / c.halfX;
            const float v = (p.z - c.centre.z) / c.halfZ;
            ASSERT_LE(u * u + v * v, 1.0001f);
            ASSERT_EQ(p.y, c.centre.y);
            widest = std::max(widest, std::abs(p.x - c.centre.x));
        }
        // With evenly spread points about a tenth would lie beyond 0.8 of the half width, some 50
        // of the 500, so a failure points to clustering and not to bad luck.
        EXPECT_GT(widest, 0.8f * c.halfX) << "the points spread over the whole width";
    }
}

}  // namespace
}  // namespace Rework::testing
