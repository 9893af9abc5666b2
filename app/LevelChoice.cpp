/*
 * Turns the --level option into an index into the level list. It reads the list asset, opens the
 * scene each entry names and gathers the caption each one holds, so position i in the gathered
 * captions is list index i. A world-level option is matched against those captions, while a plain
 * index is only checked against their count. An empty returned string means success.
 */
#include "LevelChoice.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "CommandLine.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using Caption = std::pair<int, int>;  // world, level

std::optional<json> ReadJson(const fs::path& path) {
    std::ifstream in(path);
    // With exceptions off, malformed text parses to a discarded value, and a file that does not
    // open gives null; both end as nullopt.
    json value = in ? json::parse(in, nullptr, false) : json();
    return value.is_discarded() || value.is_null() ? std::nullopt : std::optional<json>(std::move(value));
}

// The first set of caption fields (a LevelShow's "_location" and "_level", in its fields or in
// a prefab instance's overrides) anywhere in a scene document.
std::optional<Caption> FindCaption(const json& value) {
    if (value.is_object()) {
        const auto location = value.find("_location");
        const auto level = value.find("_level");
        if (location != value.end() && level != value.end() && location->is_number_integer() &&
            level->is_number_integer()) {
            return Caption{location->get<int>(), level->get<int>()};
        }
    }
    if (value.is_object() || value.is_array()) {
        // The search goes depth first. This json type keeps object keys sorted, so among siblings
        // the first match goes by key name, not by place in the file.
        for (const json& item : value) {
            if (auto found = FindCaption(item)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

// Each level of the list with the caption its scene shows (none when it shows none).
std::vector<std::optional<Caption>> LevelCaptions(const std::string& contentDir) {
    std::vector<std::optional<Caption>> captions;
    const std::optional<json> asset = ReadJson(fs::path(contentDir) / "levels.asset.json");
    // The contains checks must come first, since operator[] on a const json must not be given a
    // missing key.
    const json* levels = asset && asset->contains("fields") && (*asset)["fields"].contains("_levels")
                             ? &(*asset)["fields"]["_levels"]
                             : nullptr;
    if (levels == nullptr || !levels->is_array()) {
        return captions;
    }
    for (const json& level : *levels) {
        const std::optional<json> scene =
            level.is_string() ? ReadJson(fs::path(contentDir) / level.get<std::string>()) : std::nullopt;
        // A level without a readable scene or caption still adds an empty entry; skipping it would
        // shift the index of every later level.
        captions.push_back(scene ? FindCaption(*scene) : std::nullopt);
    }
    return captions;
}

std::string Shown(const Caption& caption) {
    return std::to_string(caption.first) + "-" + std::to_string(caption.second);
}

// "0 to 14 (on screen 1-1 to 3-5)".
std::string Range(const std::vector<std::optional<Caption>>& captions) {
    // Needs a non-empty list, or size() - 1 would wrap around; ResolveLevelOption returns early on
    // an empty one.
    std::string range = "0 to " + std::to_string(captions.size() - 1);
    if (captions.front() && captions.back()) {
        range += " (on screen " + Shown(*captions.front()) + " to " + Shown(*captions.back()) + ")";
    }
    return range;
}

}  // namespace

std::string ResolveLevelOption(const Options& options, const std::string& contentDir, int& index) {
    const std::vector<std::optional<Caption>> captions = LevelCaptions(contentDir);
    if (captions.empty()) {
        return "--level: cannot read the level list in " + contentDir;
    }
    const int count = static_cast<int>(captions.size());
    if (options.levelShown) {
        for (int i = 0; i < count; ++i) {
            // An empty caption never equals a value, and with duplicate captions the lowest index
            // wins.
            if (captions[static_cast<std::size_t>(i)] == *options.levelShown) {
                index = i;
                return {};
            }
        }
        return "--level " + Shown(*options.levelShown) + ": no level is shown as " +
               Shown(*options.levelShown) + "; the levels are " + Range(captions);
    }
    // Without either form of the option the first level is taken.
    index = options.level.value_or(0);
    if (index < 0 || index >= count) {
        return "--level " + std::to_string(index) + ": there is no such level; the levels are " +
               Range(captions);
    }
    return {};
}
