/*
 * Fills a per-engine service with the level's usable bomb templates and hands out that one list by
 * reference. Start tests each configured prefab, then stores its owner and its bomb pointer side
 * by side, so the two vectors stay equal in length and the pointers stay valid. Unusable entries
 * are logged and skipped.
 */
#include "game/hazards/FruitPrefabs.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/hazards/FruitBomb.h"

namespace {

/// The published templates of one engine, with the prefabs that own them.
class FruitBombSet : public engine::Service {
public:
    explicit FruitBombSet(engine::Engine&) {}
    std::vector<std::shared_ptr<engine::PrefabAsset>> prefabs;
    std::vector<const FruitBomb*> bombs;
};

FruitBombSet& Published() {
    return engine::Engine::Current().GetService<FruitBombSet>();
}

/// The template's bomb, or null (with the reason in `problem`) when it cannot be fired.
const FruitBomb* UsableBomb(const std::shared_ptr<engine::PrefabAsset>& prefab, std::string& problem) {
    if (!prefab) {
        problem = "is missing";
        return nullptr;
    }
    const auto* bomb = prefab->Root().GetComponent<FruitBomb>();
    if (bomb == nullptr) {
        problem = "'" + prefab->Path() + "' has no FruitBomb on its root";
    } else if (prefab->Root().GetComponent<engine::Rigidbody>() == nullptr) {
        problem = "'" + prefab->Path() + "' has no Rigidbody on its root";
        // The caller tests only the pointer, so a bomb without a body has to come back as null
        // too.
        bomb = nullptr;
    }
    return bomb;
}

}  // namespace

const std::vector<const FruitBomb*>& FruitPrefabs::FruitBombs() {
    return Published().bombs;
}

void FruitPrefabs::Start() {
    FruitBombSet& set = Published();
    // A later level replaces the list instead of adding to it.
    set.prefabs.clear();
    set.bombs.clear();
    for (std::size_t i = 0; i < _initBomb.size(); ++i) {
        std::string problem;
        if (const FruitBomb* bomb = UsableBomb(_initBomb[i], problem)) {
            set.prefabs.push_back(_initBomb[i]);
            set.bombs.push_back(bomb);
        } else {
            // The number is the index in the scene's list, not the published one: if entry 1 of
            // three is empty, entry 2 is published at index 1.
            engine::Log::Error(Describe() + ": bomb template " + std::to_string(i) + " " + problem +
                               "; cannons will not fire it");
        }
    }
}
