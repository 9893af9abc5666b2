#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Reflection.h"
#include "engine/assets/SceneReference.h"

/// The designer-edited list of scenes: those preloaded once at boot and the levels in play order.
/// A scene reference belongs to the level list only if it is one of the reference objects held by
/// the list; another reference to the same path does not count.
class LevelsContainer : public engine::Asset {
public:
    using SceneRef = std::shared_ptr<engine::SceneReference>;

    /// Loaded once at boot, in list order.
    const std::vector<SceneRef>& ScenesForPreload() const { return _scenesForPreload; }
    /// The levels in play order; must not be empty.
    const std::vector<SceneRef>& Levels() const { return _levels; }

    /// `Levels()[levelId]`; throws engine::ArgumentOutOfRangeError("levelId") outside the list.
    SceneRef GetLevel(int levelId) const;
    /// The scene name of `GetLevel(levelId)`, same range rule.
    std::string GetSceneName(int levelId) const;
    /// Position of that very reference in the level list, or -1.
    int GetLevelIndex(const SceneRef& level) const;
    /// Whether the level list holds that very reference.
    bool Storing(const SceneRef& level) const { return GetLevelIndex(level) >= 0; }

    /// "" when the lists are usable (levels not empty, no null entry), else what is wrong.
    std::string Problem() const;

    static void Reflect(engine::TypeBuilder<LevelsContainer>& type);

private:
    std::vector<SceneRef> _scenesForPreload;
    std::vector<SceneRef> _levels;
};
