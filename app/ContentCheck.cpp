/*
 * Checks a content folder by loading what is in it and gathers one message for each entry that
 * fails. The folder and its project.json must exist, or the check ends with that single problem.
 * After that each entry of a known kind goes to the checker for its kind, all of them using the
 * engine's own asset database. A checker returns an empty string for a good file, so one bad file
 * does not keep the rest from being checked. Warnings are kept apart from problems.
 */
#include "ContentCheck.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/FileRead.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshFile.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/ui/Font.h"

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The length test comes first because the unsigned subtraction after it would wrap for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Goes beyond the syntax: it builds the scene's objects, so whatever the builder rejects by
// throwing becomes this file's message and does not end the whole check.
std::string CheckScene(engine::AssetDatabase& assets, const std::string& root, const std::string& path) {
    std::string bytes;
    std::string error;
    engine::JsonDocument document;
    if (!assets.ReadFile(path, bytes, error) || !document.Parse(bytes, path, error)) {
        return error;
    }
    // Declared outside the try block because the baked mesh is compared with these objects after
    // the build.
    std::vector<std::unique_ptr<engine::GameObject>> roots;
    try {
        engine::SceneBuilder builder(assets, path);
        roots = builder.BuildScene(document.Root());
    } catch (const std::exception& e) {
        return e.what();
    }
    // The baked mesh beside the scene must be one the scene would take.
    const std::string baked = engine::BakedNavMeshPath(path);
    const std::string bakedFull = (fs::path(root) / baked).string();
    std::error_code ec;
    // A scene without a baked mesh beside it passes; the mesh is optional here.
    if (!fs::exists(bakedFull, ec)) {
        return {};
    }
    std::string problem = engine::NavMeshSettings::CheckBakedFile(roots, bakedFull);
    // A message that opens with the path on disk gets the path inside the content folder instead:
    // "/data/content/a.navmesh.bin: bad" becomes "a.navmesh.bin: bad".
    if (problem.starts_with(bakedFull)) {
        problem = baked + problem.substr(bakedFull.size());
    }
    return problem.empty() ? problem : problem + " (run navmesh-baker again)";
}

std::string CheckFont(engine::AssetDatabase& assets, const std::string& path) {
    std::string bytes;
    std::string error;
    if (!assets.ReadFile(path, bytes, error)) {
        return error;
    }
    // The loaded font is only tested for success and then dropped.
    return engine::Font::Load(bytes, error) ? std::string() : path + ": " + error;
}

// The file itself (checksum, settings) and Detour's reading of its tile.
std::string CheckBakedNavMesh(const std::string& root, const std::string& path) {
    engine::NavMeshFileContents contents;
    const std::string full = (fs::path(root) / path).string();
    // Three stages, each run only while `error` is empty: read the file, validate its settings,
    // create the mesh. The tile data is moved into the last stage, so `contents.data` must not be
    // used after it.
    std::string error = engine::ReadNavMeshFile(full, contents);
    if (error.empty()) {
        error = contents.settings.Validate();
    }
    if (error.empty() && !engine::NavMesh::Create(std::move(contents.data), contents.settings, error)) {
        // An empty string would count as success to the caller, so a failure that brings no text
        // of its own gets one here.
        error = error.empty() ? "Detour cannot read the tile" : error;
    }
    // A message that already starts with the full path is left as it is; others get the content
    // path in front so the file can be found.
    return error.empty() || error.starts_with(full) ? error : path + ": " + error;
}

// Every entry under the content folder; those that are not plain files are kept too, so that a
// folder where a content file belongs is reported.
std::vector<fs::directory_entry> ContentEntries(const std::string& root) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(*it);
    }
    // Directory iteration has no fixed order; sorting lists the problems in the same order on each
    // run.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Files of other kinds are passed over without a message and are not counted.
bool IsContentKind(const std::string& path) {
    return path == "project.json" || EndsWith(path, ".json") || EndsWith(path, ".png") ||
           EndsWith(path, ".wav") || EndsWith(path, ".ttf") || EndsWith(path, ".navmesh.bin");
}

// The order of the tests matters: ".scene.json" files are also JSON and must be caught before the
// general load at the end, which takes the remaining JSON, images and sounds. Only the
// project.json at the top of the folder matches the first test; one in a subfolder goes to the
// general load.
std::string CheckFile(engine::AssetDatabase& assets, const std::string& root, const std::string& path) {
    std::string problem;
    if (path == "project.json") {
        engine::ProjectSettings::Load(root, &problem);
    } else if (EndsWith(path, ".scene.json")) {
        problem = CheckScene(assets, root, path);
    } else if (EndsWith(path, ".ttf")) {
        problem = CheckFont(assets, path);
    } else if (EndsWith(path, ".navmesh.bin")) {
        problem = CheckBakedNavMesh(root, path);
    } else {
        problem = assets.Load(path).error;
    }
    return problem;
}

}  // namespace

std::vector<std::string> CheckContent(engine::Engine& engine, int& filesChecked,
                                      std::vector<std::string>& warnings) {
    std::vector<std::string> problems;
    // Reset before the early returns, so those report zero files.
    filesChecked = 0;
    const std::string& root = engine.Config().contentDir;
    if (!fs::is_directory(root)) {
        return {"content folder '" + root + "' does not exist"};
    }
    // Without it every layer name is unknown: one problem, not one per scene object.
    if (std::error_code ec; !fs::is_regular_file(fs::path(root) / "project.json", ec)) {
        return {"project.json: missing from the content folder '" + root +
                "' (it names the layers, the collision matrix and gravity that every scene uses)"};
    }
    engine::AssetDatabase& assets = engine.Assets();
    for (const fs::directory_entry& entry : ContentEntries(root)) {
        // The relative form with forward slashes is what the "project.json" comparison and the
        // asset database calls use.
        const std::string path = fs::relative(entry.path(), root).generic_string();
        if (!IsContentKind(path)) {
            continue;
        }
        // Counted before the check, so bad files and misplaced folders are part of the number.
        ++filesChecked;
        std::error_code ec;
        // Only a regular file reaches a loader; a folder called "logo.png" gets a message about
        // its type instead.
        const std::string problem =
            entry.is_regular_file(ec)
                ? CheckFile(assets, root, path)
                : path + ": " + (entry.is_directory(ec) ? "is a folder" : "is not a regular file") +
                      ", expected a file";
        if (!problem.empty()) {
            problems.push_back(problem);
        }
    }
    if (!assets.Exists("Resources/Settings.asset.json")) {
        warnings.push_back("Resources/Settings.asset.json is missing: the game will send no session pings");
    }
    return problems;
}
