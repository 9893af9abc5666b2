/*
 * Writes a race course as JSON into a scratch folder, loads it into the engine and gives tests the
 * means to move racers and read the result. A load goes through WriteCourse, which adds one Racer
 * block per character, and then LoadScene, which runs frames until the scene is in. The scene
 * found there is kept and used by the lookups, so a course must be loaded before an object is
 * asked for. Carry and the helpers built on it advance the engine as they move a body, so triggers
 * and listeners react along the way.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/prefs/Prefs.h"
#include "engine/puppet/PuppetController.h"
#include "engine/ui/Text.h"
#include "game/body/CharacterAnimator.h"
#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"
#include "game/frame/LevelLoader.h"
#include "game/race/WinnableCharacter.h"
#include "tests/support/GameContentFixture.h"
#include "tests/support/SceneLookup.h"
#include "tests/support/TempDir.h"

namespace Rework::testing {

/// What a character's composition root does for the outcome: Init of its WinnableCharacter.
class TestRacerSetup : public engine::Component {
public:
    // Dereferences each component without a check, so WinnableCharacter, CharacterPhysics and
    // CharacterPuppet must sit on this same object, and both references must be set in the scene.
    void Awake() override {
        GetComponent<WinnableCharacter>()->Init(*_mover, *GetComponent<CharacterPhysics>(), *_animator,
                                                *GetComponent<CharacterPuppet>());
    }
    // These names are the JSON keys that Racer writes for "Test.RacerSetup"; change them in both
    // places.
    static void Reflect(engine::TypeBuilder<TestRacerSetup>& t) {
        t.Field("_mover", &TestRacerSetup::_mover).Field("_animator", &TestRacerSetup::_animator);
    }

private:
    engine::Ref<IToggleable> _mover;
    engine::Ref<CharacterAnimator> _animator;
};

/// On an end screen: the place label's text when the screen came on show.
class LabelAtShow : public engine::Component {
public:
    // Stays empty until the screen is first enabled, and each later enabling overwrites it.
    std::string seen;
    // Takes the text at the moment of enabling, so a label updated only afterwards shows up as a
    // wrong value here. A label that is not set gives "?".
    void OnEnable() override { seen = _label ? _label->GetText() : "?"; }
    static void Reflect(engine::TypeBuilder<LabelAtShow>& t) { t.Field("_label", &LabelAtShow::_label); }

private:
    engine::Ref<engine::Text> _label;
};

/// A headless engine with every module and game type, over a small course along +z: a floor
/// 10 m wide from z = -30 to 30, the finish trigger at z = 20, the fall volume 10 m below, the
/// finish effects with a camera, the placing label and end screens, the player at z = -10 and
/// opponents beside it, each with a puppet (without muscles) whose pivot is 1 m above its body.
/// Racers are moved by hand unless a test starts their movers.
class RaceFixture : public GameContentFixture {
protected:
    RaceFixture() : GameContentFixture(ContentFolder::ScratchBesideShipped) {
        // Scenes name these types by the strings given here, so they have to be registered before
        // a course is loaded.
        GetEngine().Types().Register<TestRacerSetup>("Test.RacerSetup");
        GetEngine().Types().Register<LabelAtShow>("Test.LabelAtShow");
        engine::AnalyticsSdk::Get().Initialize();
    }

    // Returns one racer's JSON object with a comma in front, so it can only follow another object
    // in the list. The id also forms the model's id: "enemy0" gets a child "enemy0Model", which
    // carries the animator that _animator refers to.
    static std::string Racer(const std::string& id, float x, bool opponent) {
        // All components of a racer sit on one object, so most of their references to each other
        // are this same reference to the racer.
        const std::string self = R"({"ref": ")" + id + R"("})";
        // An opponent's body is kinematic and without gravity, so it stays where it is put; the
        // player's is dynamic and falls once the floor is gone. Both pieces end in a comma because
        // more components follow.
        const std::string body = opponent ? R"(
    {"type": "engine.NavMeshAgent", "enabled": false, "fields": {"_speed": 6}},
    {"type": "engine.Rigidbody", "fields": {"_isKinematic": true, "_useGravity": false}},)"
                                          : R"(
    {"type": "engine.Rigidbody", "fields": {"_constraints": ["FreezeRotation"]}},)";
        // An opponent's mover is written disabled and has to be enabled by a test that wants it to
        // run by itself.
        const std::string mover = opponent ? R"(
    {"type": "Rework.NavMeshAgentGearBox", "fields": {"_navMeshAgent": )" +
                                                 self + R"(}},
    {"type": "Rework.NavMeshAgentMover", "enabled": false, "fields": {"_navMeshAgent": )" +
                                                 self + R"(}},
    {"type": "Rework.GearBoostFromDistanceToPlayer", "fields": {"_agentGearBox": )" +
                                                 self + R"(, "_movingPivot": )" + self + "}},"
                                           : R"(
    {"type": "Rework.JoystickMover", "fields": {"_movingBody": )" +
                                                 self + R"(, "_moveCollider": )" + self + "}},";
        // Must name the mover written above: the racer has several components, and _mover uses
        // this type to pick the right one.
        const std::string moverType = opponent ? "Rework.NavMeshAgentMover" : "Rework.JoystickMover";
        return R"(,
  {"id": ")" + id +
               R"(", "position": [)" + std::to_string(x) + R"(, 0.05, -10], "components": [)" + body + R"(
    {"type": "engine.CapsuleCollider", "fields": {"_center": [0, 1, 0]}},
    {"type": "Rework.CharacterPhysics", "fields": {"_rigidbody": )" +
               self + "}}," + mover + R"(
    {"type": "engine.PuppetController"},
    {"type": "Rework.CharacterPuppet", "fields": {"_puppetController": )" +
               self + R"(, "_puppetPivot": {"ref": ")" + id + R"(/PuppetPivot"}, "_physicBodyPivot": )" +
               self +
               R"(, "_groundLayer": ["Ground"]}},
    {"type": "Rework.WinnableCharacter"},
    {"type": "Test.RacerSetup", "fields": {"_mover": {"ref": ")" +
               id + R"(", "component": ")" + moverType + R"("}, "_animator": {"ref": ")" + id + R"(Model"}}}],
   "children": [{"prefab": "prefabs/racer.prefab.json", "id": ")" +
               id + R"(Model"}, {"name": "PuppetPivot", "position": [0, 1, 0]}]})";
    }

    /// Loads the course with `opponents` opponents ("enemy0" at x = 2, "enemy1" at x = -2, ...).
    void LoadCourse(int opponents, const std::string& extraObjects = "") {
        WriteCourse(opponents, extraObjects);
        LoadScene("race.scene.json");
    }

    /// Boots a level loader whose list is an empty level and then the course, with "level_index"
    /// stored as 1: the loader itself loads the course as level 1.
    void LoadCourseThroughLoader(int opponents) {
        // Only writes the course; loading it is left to the level loader.
        WriteCourse(opponents, "");
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before anything reads it. The same holds for the other files written this way.
        std::ofstream(scratch.File("empty.scene.json")) << R"({"objects": []})";
        std::ofstream(scratch.File("levels.asset.json")) << R"({"type": "LevelsContainer", "fields": {
  "_scenesForPreload": [], "_levels": ["empty.scene.json", "race.scene.json"]}})";
        std::ofstream(scratch.File("boot.scene.json")) << R"({"objects": [{"id": "loader", "components": [
  {"type": "LevelLoader", "fields": {"_levelsContainer": {"asset": "levels.asset.json"}}}]}]})";
        // Stored before the boot scene loads, so that the loader finds it. The list counts from 0,
        // so 1 is its second entry, the course.
        engine::Prefs::SetInt(LevelLoader::LevelIndexPref, 1);
        LoadScene("boot.scene.json");
        // The boot scene being loaded does not mean that the course is, so this waits up to 30
        // more frames for it to appear.
        for (int i = 0; i < 30 && GetEngine().Scenes().GetSceneByPath("race.scene.json") == nullptr; ++i) {
            StepFrames(1);
        }
        // Looked up again because LoadScene searched for the course when only the boot scene was
        // sure to be loaded, and may have stored null.
        _scene = GetEngine().Scenes().GetSceneByPath("race.scene.json");
        if (_scene == nullptr || !Logged().Errors().empty()) {
            throw std::runtime_error("the loader did not load the course cleanly");
        }
    }

    // Writes the file without loading it, so a test can edit it first. The text in extraObjects
    // goes in unchanged behind the racers and must start with a comma unless it is empty.
    void WriteCourse(int opponents, const std::string& extraObjects) {
        std::string racers = Racer("player", 0, false);
        for (int i = 0; i < opponents; ++i) {
            // Lanes alternate sides and widen by 2 m per pair, through the integer division i / 2:
            // x = 2, -2, 4, -4. The floor reaches 5 m to each side, so a fifth opponent, at x = 6,
            // would stand beside it.
            racers += Racer("enemy" + std::to_string(i), (i % 2 == 0 ? 2.0f : -2.0f) * (1 + i / 2), true);
        }
        std::ofstream(scratch.File("race.scene.json")) << R"({"objects": [
  {"id": "floor", "layer": "Ground", "position": [0, -0.5, 0], "scale": [10, 1, 60], "components": [{"type": "engine.BoxCollider"}]},
  {"id": "navigation", "components": [{"type": "engine.NavMeshSettings"}]},
  {"id": "finish", "position": [0, 1, 20], "components": [
    {"type": "engine.BoxCollider", "fields": {"_isTrigger": true, "_size": [10, 2, 1]}},
    {"type": "FinishTrigger"}]},
  {"id": "fall", "position": [0, -10, 0], "components": [
    {"type": "engine.BoxCollider", "fields": {"_isTrigger": true, "_size": [100, 2, 100]}},
    {"type": "Rework.FallTrigger"}]},
  {"id": "finishBox", "position": [0, 0, 25], "components": [
    {"type": "Rework.FinishBox", "fields": {"_size": [8, 1, 4]}}]},
  {"id": "camera", "position": [0, 5, -18], "components": [
    {"type": "engine.FollowCamera", "fields": {"_follow": {"ref": "player"}, "_offset": [0, 5, -8]}}]},
  {"id": "cameraTarget", "position": [0, 1, 22]},
  {"id": "effects", "position": [0, 0, 20], "components": [
    {"type": "FinishEffects", "fields": {
      "_effects": [{"ref": "confetti"}], "_finishCameraTarget": {"ref": "cameraTarget"},
      "_virtualCamera": {"ref": "camera"}}}],
   "children": [{"id": "confetti", "name": "Confetti", "active": false, "position": [3, 2, 0],
                 "components": [{"type": "engine.ParticleSystem"}]}]},
  {"id": "placeLabel", "components": [{"type": "engine.Text", "fields": {"_text": "-"}}]},
  {"id": "place", "components": [
    {"type": "RunnerPlace", "fields": {"_placeText": {"ref": "placeLabel"}, "_finish": {"ref": "finish"}}}]},
  {"id": "screens", "components": [
    {"type": "engine.Animator", "fields": {"_controller": {"asset": "anim/end-screen.controller.json"}}},
    {"type": "FinishScreenShow", "fields": {"_winScreen": {"ref": "screens/Win"}, "_loseScreen": {"ref": "screens/Lose"}}}],
   "children": [{"name": "Win", "active": false}, {"name": "Lose", "active": false, "components": [
     {"type": "Test.LabelAtShow", "fields": {"_label": {"ref": "placeLabel"}}}]}]},
  {"id": "outcome", "components": [
    {"type": "Rework.WinLoseSetup", "fields": {
      "_finishTrigger": {"ref": "finish"}, "_fallTrigger": {"ref": "fall"}, "_runnerPlace": {"ref": "place"},
      "_finishScreen": {"ref": "screens"}, "_finishEffects": {"ref": "effects"}, "_player": {"ref": "player"}}}]})" +
                                                              racers + extraObjects + "]}";
    }

    /// Runs frames until the scene at `path` has loaded; throws unless it loaded without errors
    /// (or, with `expectClean` false, at all).
    void LoadScene(const std::string& path, bool expectClean = true) {
        auto load = GetEngine().Scenes().LoadSceneAsync(path);
        // Gives up after 10 frames, so that a load that never finishes fails the test instead of
        // hanging it.
        for (int i = 0; i < 10 && !load->IsDone(); ++i) {
            StepFrames(1);
        }
        // Thrown, not asserted: the tests must not go on without their course.
        if (!load->IsDone() || load->Failed() || (expectClean && !Logged().Errors().empty())) {
            throw std::runtime_error(path + " did not load cleanly: " + load->Error());
        }
        // Looks for the course whatever path was loaded, so _scene is null as long as the course
        // is not in.
        _scene = GetEngine().Scenes().GetSceneByPath("race.scene.json");
    }

    // Takes an id or a path below one, such as "screens/Win".
    engine::GameObject& Object(const std::string& id) { return engine::testing::ObjectIn(*_scene, id); }
    template <class T>
    T& On(const std::string& id) {
        return engine::testing::ComponentIn<T>(*_scene, id);
    }
    WinnableCharacter& Character(const std::string& id) { return On<WinnableCharacter>(id); }
    engine::PuppetController& Puppet(const std::string& id) { return On<engine::PuppetController>(id); }
    /// The end screens showing: "win", "lose" or both.
    std::vector<std::string> Shown() {
        // Win is checked first, so both screens together give "win", "lose" in that order. Only
        // each screen's own active flag counts, not that of its parents.
        std::vector<std::string> shown;
        for (const char* screen : {"Win", "Lose"}) {
            if (Object(std::string("screens/") + screen).ActiveSelf()) {
                shown.push_back(screen[0] == 'W' ? "win" : "lose");
            }
        }
        return shown;
    }
    bool Plays(const std::string& id, const char* state) {
        // Searches the children too, because a racer's animator comes with its model, a child
        // object.
        return Object(id).GetComponentInChildren<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName(
            state);
    }

    /// Carries a racer's main body to `target` over `frames` frames (kinematic or not).
    void Carry(const std::string& id, engine::Vector3 target, int frames = 10) {
        engine::Rigidbody& body = On<engine::Rigidbody>(id);
        // Read once, so the steps are equal: from z = -10 to 20 in 10 frames is 3 m per frame, and
        // the last step lands exactly on the target. With zero frames nothing moves.
        const engine::Vector3 from = body.Position();
        for (int i = 1; i <= frames; ++i) {
            const engine::Vector3 step = engine::Vector3::Lerp(from, target, static_cast<float>(i) / frames);
            // Asked anew in every frame, since the race can make a body kinematic while it is
            // being carried, as a defeat does.
            if (body.IsKinematic()) {
                body.MovePosition(step);
            } else {
                body.SetPosition(step);
                // Without this, the speed gained from gravity would build up from frame to frame
                // and pull the body off its path.
                body.SetVelocity(engine::Vector3::Zero());
            }
            StepFrames(1);
        }
    }
    /// Into the finish trigger, in the racer's own lane.
    void CarryThroughFinish(const std::string& id) {
        // Only z changes, to the middle of the trigger, which is 1 m deep. The carry stops inside
        // it, so the trigger cannot be skipped by the long last step.
        const engine::Vector3 at = On<engine::Rigidbody>(id).Position();
        Carry(id, {at.x, at.y, 20});
    }
    /// Off the side of the course; gravity does the rest.
    void PushOffCourse(const std::string& id) {
        // x = 8 lies 3 m beyond the floor's edge. Only the player's dynamic body then drops; a
        // kinematic opponent hangs at its height until a test carries it down into the fall
        // volume.
        const engine::Vector3 at = On<engine::Rigidbody>(id).Position();
        Carry(id, {8, at.y, at.z}, 5);
    }

    // Reduces the events held by the shared analytics object to their statuses, in the order it
    // holds them, so a second report for the same race shows up as an extra entry.
    std::vector<engine::ProgressionStatus> Reported() const {
        std::vector<engine::ProgressionStatus> statuses;
        for (const auto& event : engine::AnalyticsSdk::Get().ProgressionEvents()) {
            statuses.push_back(event.status);
        }
        return statuses;
    }

private:
    // Not owned, and null until a course is loaded; the lookups dereference it without a check.
    engine::Scene* _scene = nullptr;
};

}  // namespace Rework::testing
