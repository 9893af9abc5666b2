/*
 * Provides a small navigation course with a single opponent for tests of its mover and gear box,
 * plus a counter for the mover's reports. A test first calls LoadCourse, which writes the scene,
 * loads it and finds the opponent; the accessors then fetch its components from that object.
 */
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavModule.h"
#include "game/GameTypes.h"
#include "game/opponents/NavMeshAgentGearBox.h"
#include "game/opponents/NavMeshAgentMover.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace Rework::testing {

/// Counts raises of the mover's two reports, per frame.
struct ReportRecorder {
    int moving = 0;
    int notMoving = 0;
    // The handlers keep a pointer to this recorder and are not removed here, so it has to stay in
    // place for as long as the mover can report.
    void Listen(NavMeshAgentMover& mover) {
        mover.Moving.Add([this] { ++moving; });
        mover.NotMoving.Add([this] { ++notMoving; });
    }
    // The counts keep growing until this is called; clear them before the stretch of frames to be
    // measured.
    void Clear() { moving = notMoving = 0; }
};

/// A 10 x 40 m course along +z with navigation, and one opponent at z = -15 whose mover starts
/// off. `extraObjects` (JSON objects with a leading comma) and `moverFields` go into the scene.
class OpponentFixture : public engine::testing::PhysicsFixture {
protected:
    // Both have to happen before a load, because the scene text names navigation and game types.
    OpponentFixture() {
        engine::InstallNavigation(GetEngine());
        RegisterGameTypes(GetEngine().Types());
    }

    // `moverFields` follows an existing field inside the same JSON object, so it needs a leading
    // comma just like `extraObjects`.
    void LoadCourse(const std::string& extraObjects = "", const std::string& moverFields = "") {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(dir.File("course.scene.json")) << R"({"objects": [
  {"id": "floor", "position": [0, -0.5, 0], "scale": [10, 1, 40], "components": [{"type": "engine.BoxCollider"}]},
  {"id": "navigation", "components": [{"type": "engine.NavMeshSettings"}]},
  {"id": "enemy", "position": [0, 0, -15], "components": [
    {"type": "engine.NavMeshAgent", "enabled": false, "fields": {"_speed": 4}},
    {"type": "engine.Rigidbody", "fields": {"_isKinematic": true, "_useGravity": false}},
    {"type": "engine.CapsuleCollider", "fields": {"_center": [0, 1, 0]}},
    {"type": "Rework.NavMeshAgentGearBox", "fields": {"_navMeshAgent": {"ref": "enemy"}}},
    {"type": "Rework.NavMeshAgentMover", "enabled": false,
     "fields": {"_navMeshAgent": {"ref": "enemy"})" + moverFields +
                                                            R"(}}]})" + extraObjects + "]}";
        auto load = GetEngine().Scenes().LoadSceneAsync("course.scene.json");
        for (int i = 0; i < 10 && !load->IsDone(); ++i) {
            StepFrames(1);
        }
        // Thrown, not asserted: the tests must not go on without their scene.
        if (!load->IsDone() || load->Failed() || !Logged().Errors().empty()) {
            throw std::runtime_error("the course did not load cleanly: " + load->Error());
        }
        // A non-owning pointer into the loaded scene; it is null until LoadCourse succeeds, and
        // the accessors do not check it.
        _enemy = GetEngine().Scenes().GetSceneByPath("course.scene.json")->Find("enemy");
    }

    engine::GameObject& Enemy() { return *_enemy; }
    engine::NavMeshAgent& Agent() { return *_enemy->GetComponent<engine::NavMeshAgent>(); }
    NavMeshAgentMover& Mover() { return *_enemy->GetComponent<NavMeshAgentMover>(); }
    NavMeshAgentGearBox& GearBox() { return *_enemy->GetComponent<NavMeshAgentGearBox>(); }

private:
    engine::GameObject* _enemy = nullptr;
};

}  // namespace Rework::testing
