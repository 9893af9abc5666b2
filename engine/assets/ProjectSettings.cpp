/*
 * Reads the project's JSON settings from a content directory, all or nothing. Load parses the text
 * and hands the root to Apply, which checks each key and writes the values into a scratch object
 * that is returned only when Apply finishes. Apply reports a problem by throwing a std::string,
 * which Load catches; the caller then gets the defaults with the reason logged and stored in
 * loadError. Layer names must be applied before the collision pairs, because the pairs are looked
 * up among the names just stored.
 */
#include "engine/assets/ProjectSettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/assets/JsonDocument.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

ProjectSettings::ProjectSettings() {
    layerNames[0] = "Default";
    // With every bit set all layers collide, so a project file only ever has to clear bits.
    collisionMatrix.fill(0xFFFFFFFFu);
}

// Unnamed slots are skipped, so looking up an empty name gives -1 and not the first free layer.
int ProjectSettings::LayerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < layerNames.size(); ++i) {
        if (!layerNames[i].empty() && layerNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {
// Far beyond any playable world, and small enough that the physics stays finite.
constexpr double MaxGravity = 1000;

// Throws std::string on the first problem.
void Apply(const JsonValue& root, ProjectSettings& settings) {
    if (!root.IsObject()) {
        throw std::string("expected an object");
    }
    // Unknown keys are refused first; a misspelled key would otherwise leave its default in place
    // without a word.
    for (const std::string& key : root.Keys()) {
        if (key != "layers" && key != "ignoreCollisions" && key != "gravity" && key != "fixedTimestep") {
            throw std::string("unknown key '" + key + "'");
        }
    }
    const JsonValue layers = root.Get("layers");
    if (!layers.IsMissing()) {
        // The limit matches the 32 slots of layerNames and the 32 bits of a mask; a longer list
        // would write past the array.
        if (!layers.IsArray() || layers.Size() > 32) {
            throw std::string("'layers' must be an array of at most 32 names");
        }
        for (std::size_t i = 0; i < layers.Size(); ++i) {
            if (!layers.At(i).IsString()) {
                throw std::string("'layers[" + std::to_string(i) + "]' must be a string");
            }
            const std::string name = layers.At(i).AsString();
            const auto first = settings.layerNames.begin();
            // Only the entries before i are searched, since later slots are not yet filled from
            // the file. With ["A", "B", "A"] the search at i = 2 finds slot 0 and fails. Empty
            // names may repeat, as they leave a layer unnamed.
            if (!name.empty() &&
                std::find(first, first + static_cast<std::ptrdiff_t>(i), name) != first + i) {
                throw std::string("'layers[" + std::to_string(i) + "]': layer name '" + name + "' is taken");
            }
            settings.layerNames[i] = name;
        }
    }
    const JsonValue ignore = root.Get("ignoreCollisions");
    if (!ignore.IsMissing() && !ignore.IsArray()) {
        throw std::string("'ignoreCollisions' must be an array of layer name pairs");
    }
    // A missing value has size 0, so the loop is skipped when the key is absent.
    for (std::size_t i = 0; i < ignore.Size(); ++i) {
        const JsonValue pair = ignore.At(i);
        if (!pair.IsArray() || pair.Size() != 2 || !pair.At(0).IsString() || !pair.At(1).IsString()) {
            throw std::string("'ignoreCollisions[" + std::to_string(i) + "]' must be a pair of layer names");
        }
        const int a = settings.LayerIndex(pair.At(0).AsString());
        const int b = settings.LayerIndex(pair.At(1).AsString());
        if (a < 0 || b < 0) {
            throw std::string("'ignoreCollisions[" + std::to_string(i) + "]' names an unknown layer");
        }
        // Both entries are cleared to keep the matrix symmetric. For a = 1 and b = 3, entry 1
        // becomes 0xFFFFFFF7 and entry 3 becomes 0xFFFFFFFD. A pair naming one layer twice stops
        // that layer colliding with itself.
        settings.collisionMatrix[a] &= ~(1u << b);
        settings.collisionMatrix[b] &= ~(1u << a);
    }
    const JsonValue gravity = root.Get("gravity");
    if (!gravity.IsMissing()) {
        if (!gravity.IsArray() || gravity.Size() != 3 || !gravity.At(0).IsNumber() ||
            !gravity.At(1).IsNumber() || !gravity.At(2).IsNumber()) {
            throw std::string("'gravity' must be an array of 3 numbers");
        }
        for (std::size_t i = 0; i < 3; ++i) {
            // Written as a negated <= so that a NaN would fail as well.
            if (!(std::abs(gravity.At(i).AsNumber()) <= MaxGravity)) {
                throw std::string("'gravity[" + std::to_string(i) + "]' must be within +-" +
                                  std::to_string(static_cast<int>(MaxGravity)) + " m/s2");
            }
        }
        settings.gravity = {static_cast<float>(gravity.At(0).AsNumber()),
                            static_cast<float>(gravity.At(1).AsNumber()),
                            static_cast<float>(gravity.At(2).AsNumber())};
    }
    const JsonValue step = root.Get("fixedTimestep");
    if (!step.IsMissing()) {
        if (!step.IsNumber() || !(step.AsNumber() >= Time::MinFixedDeltaTime) || step.AsNumber() > 1.0) {
            throw std::string("'fixedTimestep' must be a number of seconds in [0.0001, 1]");
        }
        settings.fixedDeltaTime = static_cast<float>(step.AsNumber());
    }
}
}  // namespace

// An empty contentDir counts as having no project file and is no error. `error` is written only on
// failure, so a caller that reuses the string must clear it first.
ProjectSettings ProjectSettings::Load(const std::string& contentDir, std::string* error) {
    ProjectSettings settings;
    if (contentDir.empty()) {
        return settings;
    }
    const std::filesystem::path path = std::filesystem::path(contentDir) / "project.json";
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link goes on to the read below instead
    // of passing for a missing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        return settings;
    }
    std::string text;
    JsonDocument document;
    std::string problem;
    if (ReadWholeFile(path.string(), "project.json", text, problem) &&
        document.Parse(text, "project.json", problem)) {
        // Apply can throw after it has stored some values; a separate object keeps `settings` at
        // the defaults for the fallback.
        ProjectSettings parsed;
        try {
            Apply(document.Root(), parsed);
            return parsed;
        } catch (const std::string& message) {
            problem = "project.json: " + message;
        }
    }
    Log::Error(problem + " (using default project settings)");
    settings.loadError = problem;
    if (error != nullptr) {
        *error = problem;
    }
    return settings;
}

}  // namespace engine
