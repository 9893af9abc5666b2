/*
 * Looks up levels by index or by reference, and checks both lists through the function that
 * Reflect registers with Check. A bad index throws, while an unknown reference gives -1, which
 * lets Storing be a plain sign test.
 */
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
        // Compares pointers, not paths. The null test keeps a null reference from matching a null
        // entry.
        if (level != nullptr && _levels[i] == level) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {
// "" or the first null entry of `list`, named as the file names the field.
std::string NullEntry(const std::vector<LevelsContainer::SceneRef>& list, const char* field) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == nullptr) {
            return std::string("field '") + field + "[" + std::to_string(i) +
                   "]' is null: every entry must name a scene";
        }
    }
    return {};
}
}  // namespace

std::string LevelsContainer::Problem() const {
    if (_levels.empty()) {
        return "field '_levels' is empty: at least one level is needed";
    }
    // Only the first problem found is returned, preload entries before levels. An empty preload
    // list passes; an empty level list does not.
    if (std::string problem = NullEntry(_scenesForPreload, "_scenesForPreload"); !problem.empty()) {
        return problem;
    }
    return NullEntry(_levels, "_levels");
}

void LevelsContainer::Reflect(engine::TypeBuilder<LevelsContainer>& type) {
    type.Field("_scenesForPreload", &LevelsContainer::_scenesForPreload);
    type.Field("_levels", &LevelsContainer::_levels);
    type.Check([](const LevelsContainer& levels) { return levels.Problem(); });
}
