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

/// Which content folder a GameContentFixture's engine reads.
enum class ContentFolder {
    Shipped,  ///< the game's own content folder
    Scratch,  ///< an empty scratch folder the test writes
    /// A scratch folder that also sees the game's project settings, prefabs, animations, sprites,
    /// fonts and resources: the test writes scenes that use the real characters.
    ScratchBesideShipped,
};

/// A headless engine with every module and game type over the content folder `folder`.
class GameContentFixture : protected ScratchFolder, public engine::testing::EngineFixture {
protected:
    explicit GameContentFixture(ContentFolder folder = ContentFolder::Shipped)
        : EngineFixture(Config(folder, scratch)) {
        engine::InstallModules(GetEngine());
        RegisterGameTypes(GetEngine().Types());
    }

    static engine::EngineConfig Config(ContentFolder folder, const engine::testing::TempDir& dir) {
        const std::filesystem::path shipped(KNOCKABOUT_CONTENT_DIR);
        if (folder == ContentFolder::ScratchBesideShipped) {
            for (const char* entry :
                 {"project.json", "anim", "prefabs", "fonts", "sprites", "sounds", "Resources"}) {
                if (std::filesystem::exists(shipped / entry)) {
                    std::filesystem::create_symlink(shipped / entry, dir.Path() / entry);
                }
            }
        }
        engine::EngineConfig config;
        config.contentDir = folder == ContentFolder::Shipped ? shipped.string() : dir.Path().string();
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
