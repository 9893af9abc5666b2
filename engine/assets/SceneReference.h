#pragma once

#include <string>
#include <string_view>

namespace engine {

/// A serialised reference to a scene file: its path (relative to the content folder) and the
/// scene's name derived from it. Held as `std::shared_ptr<SceneReference>`: identity matters to
/// code that compares references (two references to one path are two references).
class SceneReference {
public:
    SceneReference() = default;
    explicit SceneReference(std::string path) : _path(std::move(path)) {}

    const std::string& Path() const { return _path; }
    /// The file name without folders and without the ".scene.json" suffix (or other extension).
    std::string Name() const { return NameFromPath(_path); }
    static std::string NameFromPath(std::string_view path);

private:
    std::string _path;
};

}  // namespace engine
