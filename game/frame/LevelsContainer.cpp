#include "game/frame/LevelsContainer.h"

#include "engine/core/Errors.h"

LevelsContainer::SceneRef LevelsContainer::GetLevel(int levelId) const {
    if (levelId < 0 || levelId >= static_cast<int>(_levels.size())) {
        throw engine::ArgumentOutOfRangeError("levelId");
    }
    return _levels[static_cast<std::size_t>(levelId)];
}

std::string LevelsContainer::GetSceneName(int levelId) const {
    return GetLevel(levelId)->Name();
}

int LevelsContainer::GetLevelIndex(const SceneRef& level) const {
    for (std::size_t i = 0; i < _levels.size(); ++i) {
        if (level != nullptr && _levels[i] == level) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void LevelsContainer::Reflect(engine::TypeBuilder<LevelsContainer>& type) {
    type.Field("_scenesForPreload", &LevelsContainer::_scenesForPreload);
    type.Field("_levels", &LevelsContainer::_levels);
}
