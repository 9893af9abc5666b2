// clip-author TABLE.json OUTPUT_FOLDER
//
// Reads a pose table (bones, rest values, named poses and clips keyed by poses) and writes one
// "<clip name>.clip.json" per clip under OUTPUT_FOLDER. See README.md for the table format.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// One animated property of one bone, as split out of a channel name by ParseChannel. The property
// text goes into the clip file unchanged as a track's "property".
struct Channel {
    std::string bone;
    std::string property;  // "localRotation", "localPosition" or "localScale"
};

// Splits at the first dot: "arm" becomes {arm, localRotation} and "arm.scale" becomes {arm,
// localScale}. With "a.b.scale" the suffix is "b.scale", which matches nothing and throws, so a
// bone name cannot contain a dot.
Channel ParseChannel(const std::string& name) {
    const auto dot = name.find('.');
    if (dot == std::string::npos) {
        return {name, "localRotation"};
    }
    const std::string suffix = name.substr(dot + 1);
    if (suffix == "position") {
        return {name.substr(0, dot), "localPosition"};
    }
    if (suffix == "scale") {
        return {name.substr(0, dot), "localScale"};
    }
    throw std::runtime_error("channel '" + name + "': expected BONE, BONE.position or BONE.scale");
}

// Keeps four significant digits, not four decimals: 0.123456 gives "0.1235" and 123.456 gives
// "123.5". Trailing zeros are dropped, so 1.0 gives "1".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// Writes a JSON array on one line with rounded numbers. An element that is not a number makes
// get<double> throw, which fails the clip.
std::string Vector(const Json& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += (i ? ", " : "") + Number(values[i].get<double>());
    }
    return out + "]";
}

std::string Keys(const std::vector<std::pair<double, Json>>& keys) {
    std::string out = "[";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The std::string around "[" is needed because two plain character pointers cannot be
        // added. One key comes out as [0.5, [0, 90, 0]].
        out +=
            (i ? ", " : "") + std::string("[") + Number(keys[i].first) + ", " + Vector(keys[i].second) + "]";
    }
    return out + "]";
}

// Resolves clip keys against the shared poses and rest values. A key is an array of time, then a
// pose name or an inline object of channel values, then an optional object of overrides.
class Table {
public:
    // Only a reference is kept, so the JSON document must outlive the Table; Run declares the
    // document first for that reason.
    explicit Table(const Json& table) : _table(table) {}

    // The value of `channel` in key `key`: its overrides, then its pose, then the rest value.
    Json Value(const Json& key, const std::string& channel) const {
        if (key.size() > 2 && key[2].contains(channel)) {
            return key[2][channel];
        }
        if (key[1].is_object() && key[1].contains(channel)) {
            return key[1][channel];
        }
        // A named pose need not set the channel. When it doesn't, the lookup goes on to the rest
        // value, whereas an unknown pose name throws in Pose.
        if (key[1].is_string()) {
            const Json& pose = Pose(key[1].get<std::string>());
            if (pose.contains(channel)) {
                return pose[channel];
            }
        }
        if (_table["rest"].contains(channel)) {
            return _table["rest"][channel];
        }
        const Channel parsed = ParseChannel(channel);
        // Rotation and scale have neutral defaults, zeros and ones, but a bone's resting position
        // cannot be assumed, so the table has to give it.
        if (parsed.property == "localPosition") {
            throw std::runtime_error("position channel '" + channel + "' has no rest value");
        }
        return parsed.property == "localScale" ? Json::array({1, 1, 1}) : Json::array({0, 0, 0});
    }

    // Every channel any key of `clip` sets, in first-seen order.
    std::vector<std::string> Channels(const Json& clip) const {
        std::vector<std::string> order;
        std::set<std::string> seen;
        const auto add = [&](const Json& values) {
            for (const auto& [name, value] : values.items()) {
                // insert reports true only for a name not seen before. The set answers that
                // question while the vector keeps the order, which later becomes the track order
                // in the output.
                if (seen.insert(name).second) {
                    order.push_back(name);
                }
            }
        };
        for (const Json& key : clip["keys"]) {
            if (key[1].is_string()) {
                add(Pose(key[1].get<std::string>()));
            } else {
                add(key[1]);
            }
            if (key.size() > 2) {
                add(key[2]);
            }
        }
        return order;
    }

    // Maps a table bone name to the path written in the track; a misspelt bone stops the clip with
    // an error here.
    std::string Path(const std::string& bone) const {
        if (!_table["bones"].contains(bone)) {
            throw std::runtime_error("unknown bone '" + bone + "'");
        }
        return _table["bones"][bone].get<std::string>();
    }

private:
    // Checks before indexing because operator[] on a const JSON object does not insert a missing
    // name. The returned reference points into the table.
    const Json& Pose(const std::string& name) const {
        if (!_table["poses"].contains(name)) {
            throw std::runtime_error("unknown pose '" + name + "'");
        }
        return _table["poses"][name];
    }

    const Json& _table;
};

// Builds the JSON text by hand, which keeps each track's keys on one line and its numbers short.
// Names, paths and interpolation values are inserted without escaping, so they must not contain
// quotes or backslashes.
std::string WriteClip(const Table& table, const Json& clip) {
    std::ostringstream out;
    out << "{\n  \"length\": " << Number(clip["length"].get<double>())
        << ",\n  \"loop\": " << (clip.value("loop", false) ? "true" : "false") << ",\n  \"tracks\": [";
    const std::string interpolation = clip.value("interpolation", "cubic");
    bool first = true;
    for (const std::string& channel : table.Channels(clip)) {
        const Channel parsed = ParseChannel(channel);
        std::vector<std::pair<double, Json>> keys;
        // Each track gets a value at every key time of the clip, even where the key doesn't
        // mention the channel. If keys at 0 and 1 exist and only the second sets "arm" to [0, 90,
        // 0], with no rest value, the track is [[0, [0, 0, 0]], [1, [0, 90, 0]]].
        for (const Json& key : clip["keys"]) {
            keys.emplace_back(key[0].get<double>(), table.Value(key, channel));
        }
        out << (first ? "\n" : ",\n") << "    {\"path\": \"" << table.Path(parsed.bone)
            << "\", \"property\": \"" << parsed.property << "\", \"interpolation\": \"" << interpolation
            << "\",\n     \"keys\": " << Keys(keys) << "}";
        first = false;
    }
    out << "\n  ]";
    // Events are passed through as they stand, without the rounding applied to keys.
    if (clip.contains("events")) {
        out << ",\n  \"events\": " << clip["events"].dump();
    }
    if (clip.contains("root")) {
        // Root keys hold their values directly as [time, values], with no pose, override or rest
        // lookup, and they default to linear where tracks default to cubic.
        const Json& root = clip["root"];
        out << ",\n  \"rootMotion\": {\"interpolation\": \"" << root.value("interpolation", "linear") << "\"";
        for (const char* part : {"position", "rotation"}) {
            if (root.contains(part)) {
                std::vector<std::pair<double, Json>> keys;
                for (const Json& key : root[part]) {
                    keys.emplace_back(key[0].get<double>(), key[1]);
                }
                out << ",\n    \"" << part << "\": " << Keys(keys);
            }
        }
        out << "}";
    }
    out << "\n}\n";
    return out.str();
}

// Stops at the first clip that fails and returns 1; files written for earlier clips stay in place.
int Run(const std::string& tablePath, const std::filesystem::path& outputFolder) {
    std::ifstream in(tablePath);
    if (!in) {
        std::cerr << tablePath << ": cannot read\n";
        return 1;
    }
    // The last argument lets the table contain comments. Malformed JSON throws, and main reports
    // it.
    const Json json = Json::parse(in, nullptr, true, true);
    const Table table(json);
    int written = 0;
    for (const auto& [name, clip] : json["clips"].items()) {
        try {
            const std::filesystem::path file = outputFolder / (name + ".clip.json");
            // A clip name may contain slashes, so "run/fast" needs the folder "run" to exist
            // before its file is opened.
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << WriteClip(table, clip);
            ++written;
        } catch (const std::exception& e) {
            std::cerr << tablePath << ": clip '" << name << "': " << e.what() << "\n";
            return 1;
        }
    }
    std::cout << "wrote " << written << " clips to " << outputFolder.string() << "\n";
    return 0;
}

}  // namespace

// Returns 2 for wrong usage and 1 for a failure. The catch covers errors outside a single clip,
// such as a table that does not parse.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: clip-author TABLE.json OUTPUT_FOLDER\n";
        return 2;
    }
    try {
        return Run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
}
