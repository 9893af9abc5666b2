#include "ContentCheck.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string CheckScene(engine::AssetDatabase& assets, const std::string& path) {
    std::string bytes;
    std::string error;
    engine::JsonDocument document;
    if (!assets.ReadFile(path, bytes, error) || !document.Parse(bytes, path, error)) {
        return error;
    }
    try {
        engine::SceneBuilder builder(assets, path);
        builder.BuildScene(document.Root());
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

std::vector<std::string> ContentFiles(const std::string& root) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) {
            files.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<std::string> CheckContent(engine::Engine& engine, int& filesChecked) {
    std::vector<std::string> problems;
    filesChecked = 0;
    const std::string& root = engine.Config().contentDir;
    if (!fs::is_directory(root)) {
        return {"content folder '" + root + "' does not exist"};
    }
    engine::AssetDatabase& assets = engine.Assets();
    for (const std::string& path : ContentFiles(root)) {
        std::string problem;
        if (path == "project.json") {
            engine::ProjectSettings::Load(root, &problem);
        } else if (EndsWith(path, ".scene.json")) {
            problem = CheckScene(assets, path);
        } else if (EndsWith(path, ".json") || EndsWith(path, ".wav")) {
            problem = assets.Load(path).error;
        } else {
            continue;
        }
        ++filesChecked;
        if (!problem.empty()) {
            problems.push_back(problem);
        }
    }
    return problems;
}
