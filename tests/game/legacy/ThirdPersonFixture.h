#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "game/legacy/thirdperson/MyCharAnimIK.h"
#include "game/legacy/thirdperson/MyCharacterThirdPerson.h"
#include "tests/game/legacy/LegacyFixture.h"

namespace legacy::testing {

/// A level with the third-person character "hero" standing at the origin on the floor: capsule,
/// body, a StickInput that is switched off (the tests write its state) and the shipped model
/// prefab with its animator, IK and MyCharAnimIK.
class ThirdPersonFixture : public LegacyFixture {
protected:
    /// `fields` are added to the controller's fields; `objects` to the level.
    void LoadHero(const std::string& fields = "", const std::string& objects = "") {
        LoadLevel(R"({"id": "hero", "layer": "Player", "components": [
      {"type": "engine.CapsuleCollider", "fields": {"_radius": 0.3, "_height": 1.8, "_center": [0, 0.9, 0]}},
      {"type": "engine.Rigidbody", "fields": {"_mass": 60}},
      {"type": "StickInput", "enabled": false},
      {"type": "MyCharacterThirdPerson", "fields": {"characterAnimation": {"ref": "heromodel"},
        "userControl": {"ref": "hero"}, "groundLayers": ["Ground"], "wallRunLayers": ["Default"])" +
                  fields + R"(}}],
      "children": [{"prefab": "prefabs/thirdperson-model.prefab.json", "id": "heromodel",
        "overrides": {"MyCharAnimIK": {"characterController": {"ref": "hero"}}}}]})" +
                  (objects.empty() ? "" : ",\n" + objects));
        hero = &Get<MyCharacterThirdPerson>("hero");
        animation = &Get<MyCharAnimIK>("ThirdPersonModel");
        body = hero->GetGameObject().GetComponent<engine::Rigidbody>();
        animator = animation->GetGameObject().GetComponent<engine::Animator>();
        input = &hero->userControl->state;
    }

    /// Runs frames until `steps` more physics steps have run.
    void StepPhysics(int steps) {
        const std::uint64_t target = GetEngine().GetTime().physicsStepCount + steps;
        while (GetEngine().GetTime().physicsStepCount < target) {
            StepFrames(1);
        }
    }
    float Yaw() const { return hero->GetTransform().EulerAngles().y; }
    engine::Vector3 Position() const { return body->Position(); }

    MyCharacterThirdPerson* hero = nullptr;
    MyCharAnimIK* animation = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::Animator* animator = nullptr;
    StickInput::State* input = nullptr;
};

}  // namespace legacy::testing
