#pragma once

#include <memory>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"

class FruitBomb;

/// Publishes the level's bomb templates to every cannon when it starts.
class FruitPrefabs : public engine::Component {
public:
    /// The templates cannons fire, shared by every cannon of the running engine: those of the last
    /// FruitPrefabs that started, until another one starts; empty before. Each is the FruitBomb on
    /// the root of its prefab, which has a rigid body. Kept alive while they are published.
    static const std::vector<const FruitBomb*>& FruitBombs();

    /// Publishes this level's templates; a template without a FruitBomb or a rigid body on its
    /// root is left out with an error in the log.
    void Start() override;

    static void Reflect(engine::TypeBuilder<FruitPrefabs>& type) {
        type.Field("_initBomb", &FruitPrefabs::_initBomb);
    }

private:
    /// This level's bomb prefabs (scene setting).
    std::vector<std::shared_ptr<engine::PrefabAsset>> _initBomb;
};
