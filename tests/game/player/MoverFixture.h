#pragma once

#include <fstream>
#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "game/GameTypes.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace Rework::testing {

/// Counts the raises of an event.
struct Counter {
    int count = 0;
    void Listen(engine::Event<>& event) {
        event.Add([this] { ++count; });
    }
};

/// A physics world with the game's types, into which tests load small scene files.
class MoverFixture : public engine::testing::PhysicsFixture {
protected:
    MoverFixture() { RegisterGameTypes(GetEngine().Types()); }

    /// Writes `json` as a scene and runs frames until it has loaded.
    void LoadScene(const std::string& json, bool expectClean = true) {
        std::ofstream(dir.File("test.scene.json")) << json;
        std::ofstream(dir.File("stay.asset.json"))
            << R"({"type": "engine.PhysicsMaterial", "fields": {"dynamicFriction": 1}})";
        std::ofstream(dir.File("moving.asset.json"))
            << R"({"type": "engine.PhysicsMaterial", "fields": {"dynamicFriction": 0, "frictionCombine": "Minimum"}})";
        auto load = GetEngine().Scenes().LoadSceneAsync("test.scene.json");
        for (int i = 0; i < 10 && !load->IsDone(); ++i) {
            StepFrames(1);
        }
        ASSERT_TRUE(load->IsDone());
        if (expectClean) {
            ASSERT_EQ(Logged().Errors(), "") << "scene did not load cleanly";
        }
    }

    template <class T>
    T& Find() {
        auto all = GetEngine().Scenes().FindAll<T>();
        EXPECT_FALSE(all.empty());
        return *all.front();
    }
};

}  // namespace Rework::testing
