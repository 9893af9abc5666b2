/*
 * Shared base for the animation tests: it runs a headless engine over a temporary content folder
 * that each test fills with its own JSON clips and controllers. A test writes the files first,
 * then builds an animated rig from a controller path, steps the engine and reads the result from
 * the rig's bone or from the recording components.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimModule.h"
#include "engine/anim/AnimatedGraphic.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TypeRegistry.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace engine::testing {

/// Records the animation events it receives and the root motion handed to it.
class AnimRecorder : public Component {
public:
    void Hit(int value) { hits.push_back(value); }
    void Ping() { ++pings; }
    // Clip events name their target as a string, so these names must match the "method" values
    // written in the clips.
    static void Reflect(TypeBuilder<AnimRecorder>& type) {
        type.Method("Hit", &AnimRecorder::Hit).Method("Ping", &AnimRecorder::Ping);
    }
    std::vector<int> hits;
    int pings = 0;
};

// Adds up the motion the animator reports, in call order. It reads the Animator on its own object
// without a null check, so it belongs on an object that has one.
class MoveReceiver : public Component, public IAnimatorMoveHandler {
public:
    void OnAnimatorMove() override {
        const Animator* animator = GetComponent<Animator>();
        moved += animator->DeltaPosition();
        turned = turned * animator->DeltaRotation();
        ++calls;
    }
    Vector3 moved;
    Quaternion turned;
    int calls = 0;
};

// A base class rather than a member of the fixture: bases are built in declaration order, so the
// folder exists before EngineFixture receives its config and is removed after the engine is gone.
struct ContentFolder {
    TempDir content;
};

/// A headless engine with animation installed over a temporary content folder.
class AnimFixture : protected ContentFolder, public EngineFixture {
protected:
    AnimFixture() : EngineFixture(MakeConfig(content)) {
        InstallAnimation(GetEngine());
        GetEngine().Types().Register<AnimRecorder>("test.AnimRecorder");
    }

    // Static because it runs while the base classes are still being constructed.
    static EngineConfig MakeConfig(const TempDir& dir) {
        EngineConfig config;
        config.contentDir = dir.Path().string();
        return config;
    }

    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path full = content.Path() / path;
        std::filesystem::create_directories(full.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // load can follow. An existing file is overwritten.
        std::ofstream(full) << text;
    }

    std::shared_ptr<AnimatorController> Controller(const std::string& path) {
        std::string error;
        auto controller = GetEngine().Assets().LoadAs<AnimatorController>(path, &error);
        // A failed load reports its error but does not stop the test; the caller then gets null.
        EXPECT_TRUE(controller) << error;
        return controller;
    }

    /// An object "Rig" with a child "Bone" and an animator playing `controllerPath`.
    Animator& MakeAnimator(const std::string& controllerPath) {
        GameObject& rig = CreateObject("Rig");
        CreateObject("Bone", &rig);
        Animator& animator = rig.AddComponent<Animator>();
        animator.SetController(Controller(controllerPath));
        return animator;
    }

    /// A clip that holds Bone's local x at `x` (or moves it from 0 to `x` when `ramp`).
    static std::string ConstClip(float x, float length = 1, bool loop = true, bool ramp = false) {
        // One key holds the value for the whole clip. With x = 3, length = 1 and ramp, the keys
        // run from [0, 0, 0] at 0 to [3, 0, 0] at 1.
        const std::string keys =
            ramp ? "[[0, [0, 0, 0]], [" + std::to_string(length) + ", [" + std::to_string(x) + ", 0, 0]]]"
                 : "[[0, [" + std::to_string(x) + ", 0, 0]]]";
        return R"({"length": )" + std::to_string(length) + R"(, "loop": )" + (loop ? "true" : "false") +
               R"(, "tracks": [{"path": "Bone", "property": "localPosition", "keys": )" + keys + "}]}";
    }

    // Reads the local position, so root motion moving the rig does not change the result.
    static float BoneX(const Animator& animator) {
        return animator.GetGameObject().FindChild("Bone")->GetTransform().LocalPosition().x;
    }
};

}  // namespace engine::testing
