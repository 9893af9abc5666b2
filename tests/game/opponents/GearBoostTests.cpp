/*
 * Checks how far an opponent's speed is boosted by the player's lead, first as a plain calculation
 * and then in a running scene. The scene tests place the player's body at a chosen offset from the
 * opponent, step a frame and read the boost from the gear box. The scene text sets no limits for
 * the boost, so the expected values rest on the component's own defaults, which act as 1 m and 10
 * m.
 */
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "game/body/CharacterPhysics.h"
#include "game/opponents/GearBoostFromDistanceToPlayer.h"
#include "tests/game/opponents/OpponentFixture.h"

namespace Rework::testing {
namespace {

TEST(BoostFactorTests, MapsTheLeadLinearlyBetweenTheLimits) {
    struct Case {
        float lead, expected;
        const char* what;
    };
    // Between the limits the factor is (lead - 1) / 9: a lead of 5.5 gives 4.5 / 9 = 0.5, and 1.9
    // gives 0.9 / 9 = 0.1. Outside them it stays at 0 or 1.
    const Case cases[] = {{-5, 0, "behind"},
                          {0, 0, "level"},
                          {1, 0, "at min"},
                          {5.5f, 0.5f, "half way"},
                          {10, 1, "at max"},
                          {25, 1, "beyond"},
                          {1.9f, 0.1f, "just past min"}};
    for (const Case& c : cases) {
        EXPECT_NEAR(GearBoostFromDistanceToPlayer::BoostFactor(c.lead, 1, 10), c.expected, 1e-6f) << c.what;
    }
    // With equal limits the range is 0, and the plain formula would divide 0 by 0 at a lead of 5.
    // Instead the factor jumps from 0 below the limit to 1 at the limit.
    EXPECT_EQ(GearBoostFromDistanceToPlayer::BoostFactor(4, 5, 5), 0.0f) << "equal limits: a step, not NaN";
    EXPECT_EQ(GearBoostFromDistanceToPlayer::BoostFactor(5, 5, 5), 1.0f);
}

/// The opponent with a boost whose pivot is its own object, and a player body.
std::string BoostObjects(const std::string& forward) {
    // Starts with a comma because it is appended to the course's object list. The forward vector
    // is passed as JSON text and inserted unchanged.
    return R"(,
  {"id": "boost", "components": [{"type": "Rework.GearBoostFromDistanceToPlayer", "fields": {
    "_agentGearBox": {"ref": "enemy", "component": "Rework.NavMeshAgentGearBox"},
    "_movingPivot": {"ref": "enemy"}, "_globalForward": )" +
           forward + R"(}}]},
  {"id": "player", "position": [0, 0, -15], "components": [
    {"type": "engine.Rigidbody", "fields": {"_isKinematic": true, "_useGravity": false}},
    {"type": "engine.CapsuleCollider", "fields": {"_center": [0, 1, 0]}},
    {"type": "Rework.CharacterPhysics", "fields": {"_rigidbody": {"ref": "player"}}}]})";
}

class GearBoostTests : public OpponentFixture {
protected:
    void Load(const std::string& forward = "[0, 0, 1]") {
        LoadCourse(BoostObjects(forward));
        engine::Scene& scene = *GetEngine().Scenes().GetSceneByPath("course.scene.json");
        // Both pointers refer to components of the loaded scene, so Load has to run before they or
        // PlacePlayer are used.
        _boost = scene.Find("boost")->GetComponent<GearBoostFromDistanceToPlayer>();
        _player = scene.Find("player")->GetComponent<CharacterPhysics>();
    }
    /// Puts the player's body `offset` from the opponent (which stands at z = -15).
    void PlacePlayer(engine::Vector3 offset) {
        // The offset is added to the opponent's starting place, not to its current one, so it
        // equals the real lead only while the opponent stands there.
        _player->Rigidbody()->SetPosition(engine::Vector3(0, 0, -15) + offset);
    }

    GearBoostFromDistanceToPlayer* _boost = nullptr;
    CharacterPhysics* _player = nullptr;
};

TEST_F(GearBoostTests, IdleUntilGivenThePlayerThenAtOnceAndEveryFrame) {
    Load();
    GearBox().SetSpeed(5);
    // Far enough ahead for a full boost, so the 0 that follows can only come from the player not
    // being set yet.
    PlacePlayer({0, 0, 20});
    StepFrames(3);
    EXPECT_EQ(GearBox().CurrentBoost(), 0.0f) << "no boost before SetPlayer";

    _boost->SetPlayer(*_player);
    EXPECT_EQ(GearBox().CurrentBoost(), 1.0f) << "first pass inside SetPlayer";
    // A full boost adds 10 to the gear's 5. At half boost the sum is 5 + 5 = 10, as checked below.
    EXPECT_FLOAT_EQ(Agent().Speed(), 15);
    PlacePlayer({0, 0, 5.5f});
    StepFrames(1);
    EXPECT_NEAR(GearBox().CurrentBoost(), 0.5f, 1e-5f);
    EXPECT_NEAR(Agent().Speed(), 10.0f, 1e-4f);
}

TEST_F(GearBoostTests, OnlyTheLeadAlongTheCourseCounts) {
    Load();
    _boost->SetPlayer(*_player);
    struct Case {
        engine::Vector3 offset;
        float expected;
        const char* what;
    };
    // The lead is the part of the offset that lies along the forward vector. For (4, 3, 5.5) that
    // is 5.5 and the boost 0.5, while the straight distance of about 7.4 would give about 0.71.
    const Case cases[] = {{{0, 0, -8}, 0, "behind"},
                          {{0, 0, 0}, 0, "level"},
                          {{0, 0, 1}, 0, "at min"},
                          {{0, 0, 10}, 1, "at max"},
                          {{0, 0, 30}, 1, "beyond"},
                          {{30, 0, 0}, 0, "sideways only"},
                          {{4, 3, 5.5f}, 0.5f, "only z counts"}};
    // All cases run on the same opponent, so the boost must also fall again, as from 1 for
    // "beyond" to 0 for "sideways only".
    for (const Case& c : cases) {
        PlacePlayer(c.offset);
        StepFrames(1);
        EXPECT_NEAR(GearBox().CurrentBoost(), c.expected, 1e-4f) << c.what;
    }
}

TEST_F(GearBoostTests, AForwardVectorOfLengthTwoDoublesTheLead) {
    Load("[0, 0, 2]");
    _boost->SetPlayer(*_player);
    // The vector is used at its full length: 2.75 * 2 = 5.5, which gives 0.5. Brought to length 1
    // first, it would give 1.75 / 9, or about 0.19.
    PlacePlayer({0, 0, 2.75f});  // measured as 5.5 m
    StepFrames(1);
    EXPECT_NEAR(GearBox().CurrentBoost(), 0.5f, 1e-4f);
}

TEST_F(GearBoostTests, TheBoostStopsWithTheOpponentsObject) {
    Load();
    _boost->SetPlayer(*_player);
    // Deactivated while the player is still level, so the boost stands at 0. The player is moved
    // ahead only afterwards, and a component still updating would show 1.
    _boost->GetGameObject().SetActive(false);
    PlacePlayer({0, 0, 20});
    StepFrames(2);
    EXPECT_EQ(GearBox().CurrentBoost(), 0.0f);
}

}  // namespace
}  // namespace Rework::testing
