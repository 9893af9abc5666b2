#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/EngineModules.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/TypeRegistry.h"
#include "game/GameTypes.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace Rework::testing {

struct ScratchFolder {
    engine::testing::TempDir scratch;
};

/// A headless engine with every module and game type, over the game's own content folder or, with
/// `ownContent`, over a scratch folder the test writes.
class GameContentFixture : protected ScratchFolder, public engine::testing::EngineFixture {
protected:
    explicit GameContentFixture(bool ownContent = false) : EngineFixture(Config(ownContent, scratch)) {
        engine::InstallModules(GetEngine());
        RegisterGameTypes(GetEngine().Types());
    }

    static engine::EngineConfig Config(bool ownContent, const engine::testing::TempDir& dir) {
        engine::EngineConfig config;
        config.contentDir = ownContent ? dir.Path().string() : std::string(KNOCKABOUT_CONTENT_DIR);
        return config;
    }

    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path full = scratch.Path() / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
    }

    /// A live copy of the prefab at `path` in the test scene.
    engine::GameObject& Spawn(const std::string& path) {
        std::string error;
        auto prefab = GetEngine().Assets().LoadAs<engine::PrefabAsset>(path, &error);
        if (!prefab) {
            ADD_FAILURE() << error;
            return CreateObject("missing prefab");
        }
        return engine::Instantiate(prefab->Root());
    }
};

}  // namespace Rework::testing
