#pragma once

#include <string>

#include "engine/EngineModules.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/input/Input.h"
#include "engine/render/RenderService.h"
#include "game/GameTypes.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {

/// A headless engine set up like the game (modules and game types), a screen of the given size,
/// objects built from scene text as content would build them, and touches injected through the
/// device path (each call runs one frame).
class GameUiFixture : public EngineFixture {
protected:
    explicit GameUiFixture(EngineConfig config = {}) : EngineFixture(std::move(config)) {
        InstallModules(GetEngine());
        RegisterGameTypes(GetEngine().Types());
        SetScreen(1080, 1920);
    }

    void SetScreen(int width, int height) {
        GetEngine().GetService<RenderService>().SetScreenSize(width, height);
    }

    /// Builds `{"objects": [...]}` and adds its roots to the test scene.
    void Build(const std::string& sceneText) {
        JsonDocument document;
        std::string error;
        ASSERT_TRUE(document.Parse(sceneText, "test.scene.json", error)) << error;
        SceneBuilder builder(GetEngine().Assets(), "test.scene.json");
        for (auto& root : builder.BuildScene(document.Root())) {
            GetScene().Adopt(std::move(root));
        }
    }
    template <class T>
    T& Find(const std::string& path) {
        GameObject* object = GetScene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        T* component = object != nullptr ? object->GetComponent<T>() : nullptr;
        if (component == nullptr) {
            throw std::runtime_error("no such component on " + path);
        }
        return *component;
    }

    InputSystem& Device() { return GetEngine().GetService<InputSystem>(); }
    void Down(Vector2 at, std::int64_t finger = 1) {
        Device().QueueFingerDown(finger, at);
        StepFrames(1);
    }
    void Drag(Vector2 to, std::int64_t finger = 1) {
        Device().QueueFingerMove(finger, to);
        StepFrames(1);
    }
    void Up(Vector2 at, std::int64_t finger = 1) {
        Device().QueueFingerUp(finger, at);
        StepFrames(1);
    }
};

}  // namespace engine::testing
