#pragma once

#include <memory>
#include <string>

#include "engine/assets/Reflection.h"
#include "engine/assets/SceneReference.h"
#include "engine/core/Component.h"

/// Button handlers that go into the shop and back to the level, through the level loader.
class StoreOpener : public engine::Component {
public:
    /// The level loader's preference key, declared here as the design has it; unused.
    static constexpr const char* LevelIndexPref = "level_index";

    /// The shop scene replaces the current level.
    void IntoStore();
    /// The level the player came from is loaded again, from its start.
    void BackToLevel();

    /// The shop scene's path in the content folder; empty when none is set.
    std::string ShopScenePath() const { return _shopScene ? _shopScene->Path() : std::string(); }

    static void Reflect(engine::TypeBuilder<StoreOpener>& type);

private:
    std::shared_ptr<engine::SceneReference> _shopScene;
};
