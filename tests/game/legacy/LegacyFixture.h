/*
 * Builds small levels as JSON text, loads them through the engine's scene manager and hands their
 * components to tests. CharacterJson only returns text; LoadLevel puts that text after the fixed
 * floor, finish and gate, writes the scene file and steps frames until it is loaded. Get then
 * finds components by object id, so it is useful only after LoadLevel. References inside the text
 * are id paths such as player/Model, so child names and references have to change together.
 */
#pragma once

#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Haptics.h"
#include "game/legacy/characters/Enemy.h"
#include "game/legacy/characters/Player.h"
#include "game/legacy/runner/PlayerMove.h"
#include "tests/game/legacy/DemoRaceFixture.h"
#include "tests/support/GameContentFixture.h"

namespace legacy::testing {

/// A scratch level beside the shipped content: a ground floor, a finish trigger at z = 30 and
/// first-generation characters written into the scene by the test.
class LegacyFixture : public Rework::testing::GameContentFixture {
protected:
    LegacyFixture() : GameContentFixture(Rework::testing::ContentFolder::ScratchBesideShipped) {}

    /// A first-generation character object: `kind` "Player" (with a character controller and
    /// PlayerMove) or "Enemy" (with a navigation agent), a racer-controller model and a one-body
    /// ragdoll under a puppet. `extra` adds fields to the character component.
    static std::string CharacterJson(const std::string& id, const std::string& kind, float x,
                                     const std::string& extra = "") {
        // Fields shared by both kinds. The extra text follows the last field with no separator, so
        // it must be empty or begin with a comma.
        const std::string common = R"("_ragdollBody": {"ref": ")" + id +
                                   R"(/Ragdoll"}, "_animator": {"ref": ")" + id +
                                   R"(/Model"}, "_runIndex": 2, "_getUpIndex": 1, "_delayTime": 1,
          "_animationEventListener": {"ref": ")" +
                                   id + R"(/Model"}, "_immortalityTime": 2,
          "_avatarTransform": {"ref": ")" +
                                   id + R"(/Model"})" + extra;
        // Any kind other than "Player" produces an enemy. The enemy refers to an object with the
        // id finish, which LoadLevel supplies. Its body is kinematic, so the navigation agent
        // moves it rather than forces.
        const std::string body =
            kind == "Player"
                ? R"({"type": "engine.CharacterController", "fields": {"_height": 1.6, "_radius": 0.3}},
        {"type": "Player", "fields": {)" +
                      common + R"(}},
        {"type": "PlayerMove", "fields": {"_groundCheck": {"ref": ")" +
                      id + R"(/Feet"}, "_groundDistance": 0.2,
          "_groundMask": ["Ground"], "_speed": 4, "_avatarTransform": {"ref": ")" +
                      id + R"(/Model"},
          "_maxRotationRadius": 30, "_defaultSpeed": [0, 0, 5], "_jumpHeight": 1}})"
                : R"({"type": "engine.CapsuleCollider", "fields": {"_radius": 0.3, "_height": 1.6, "_center": [0, 0.8, 0]}},
        {"type": "engine.Rigidbody", "fields": {"_isKinematic": true}},
        {"type": "engine.NavMeshAgent", "fields": {"_speed": 5}},
        {"type": "Enemy", "fields": {)" +
                      common +
                      R"(, "_finish": {"ref": "finish"}, "_finishTargetRange": {"_x": 1, "_y": 1}}})";
        // The player's origin is its middle: at y = 0.85 with a height of 1.6, its lower end is
        // 0.05 above the floor. Feet at -0.8 lands at that same height, within the ground distance
        // of 0.2. The enemy's capsule is raised by 0.8 instead, so its origin sits on the floor at
        // y = 0.
        return R"({"id": ")" + id + R"(", "layer": ")" + (kind == "Player" ? "Player" : "Enemy") + R"(",
      "position": [)" +
               std::to_string(x) + R"(, )" + (kind == "Player" ? "0.85" : "0") + R"(, 0],
      "components": [)" +
               body + R"(],
      "children": [
        {"name": "Feet", "position": [0, -0.8, 0]},
        {"name": "Model", "components": [
          {"type": "engine.Animator", "fields": {"_controller": {"asset": "anim/racer.controller.json"}}},
          {"type": "AvatarAnimationsEventListener"}]},
        {"name": "Ragdoll", "layer": "Ragdoll", "position": [0, 0.9, 0], "components": [
          {"type": "engine.PuppetController"},
          {"type": "engine.BoxCollider", "fields": {"_size": [0.3, 0.3, 0.3]}},
          {"type": "engine.Rigidbody", "fields": {"_mass": 10}},
          {"type": "RagdollBody", "fields": {"_ragdollRoot": {"ref": ")" +
               id + R"(/Ragdoll"}}}]}]})";
    }

    /// Loads a level with the floor, the finish, the start gate and `objects` (comma-separated).
    void LoadLevel(const std::string& objects) {
        // The floor is 1 thick and centred at -0.5, so its top is y = 0, and it reaches z = 40,
        // beyond the finish. The finish is as wide as the floor, so a racer cannot run past it at
        // the side. The caller's objects follow a comma, so an empty string would leave invalid
        // JSON.
        Write("level.scene.json", R"({"objects": [
    {"id": "floor", "layer": "Ground", "position": [0, -0.5, 0], "components": [
      {"type": "engine.BoxCollider", "fields": {"_size": [40, 1, 80]}}]},
    {"id": "navmesh", "components": [{"type": "engine.NavMeshSettings", "fields": {"_walkableLayers": ["Ground"]}}]},
    {"id": "finish", "layer": "Trigger", "position": [0, 1, 30], "components": [
      {"type": "engine.BoxCollider", "fields": {"_size": [40, 2, 1], "_isTrigger": true}},
      {"type": "FinishTrigger"}]},
    {"id": "gate", "components": [{"type": "StartGame"}]},
    )" + objects + R"(]})");
        auto load = GetEngine().Scenes().LoadSceneAsync("level.scene.json");
        for (int i = 0; i < 60 && !load->IsDone(); ++i) {
            StepFrames(1);
        }
        // A failed assertion returns from this helper only. The calling test carries on, and its
        // next Get throws if the object is not there.
        ASSERT_TRUE(load->IsDone());
        StepFrames(1);  // every Start has run
        ASSERT_EQ(Logged().Errors(), "") << "the level did not load cleanly";
    }

    // Compares the name of the component's own object, not of its root, so "player" does not find
    // the animator on its Model child. The first match is returned and a missing one throws. The
    // dynamic_cast also lets T be an interface that is not itself derived from Component.
    template <class T>
    T& Get(const std::string& id) {
        for (T* each : GetEngine().Scenes().FindAll<T>(true)) {
            if (dynamic_cast<engine::Component*>(each)->GetGameObject().Name() == id) {
                return *each;
            }
        }
        throw std::runtime_error("no " + id);
    }

    static int Pulses(engine::HapticKind kind) { return HapticPulses(kind); }
};

}  // namespace legacy::testing
