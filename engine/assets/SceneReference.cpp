/*
 * Derives a scene's name from its path by cutting folders at either kind of slash, then one
 * suffix: "scenes/a.b.scene.json" gives "a.b".
 */
#include "engine/assets/SceneReference.h"

namespace engine {

std::string SceneReference::NameFromPath(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    constexpr std::string_view sceneSuffix = ".scene.json";
    if (file.size() > sceneSuffix.size() && file.substr(file.size() - sceneSuffix.size()) == sceneSuffix) {
        return std::string(file.substr(0, file.size() - sceneSuffix.size()));
    }
    // A name whose only dot comes first stays whole.
    const auto dot = file.find_last_of('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

}  // namespace engine
