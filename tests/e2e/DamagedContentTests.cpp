// Damaged copies of the shipped content, each run through the real executable: the content check
// and the game itself must name the broken file, exit as a script expects, never trip a
// sanitizer, and leave the saved progress as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/prefs/PrefsStore.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using engine::PrefsStore;
using engine::testing::RunResult;

// Drives the built executable as a child process against temporary folders, and judges it by its
// exit code, its printed text and the store it leaves behind. The small read, write and edit
// helpers serve a table of cases, each pairing one change to the content copy with the results
// expected of a content check and of a headless run. The fixture first copies the content and
// seeds the store, then the parameterized test applies the damage, runs both modes on the same
// damaged copy and reopens the store. Two separate tests cover an autoplay run whose level file is
// cut short and a data folder that refuses writes.
json ReadJson(const fs::path& path) {
    return json::parse(std::ifstream(path));
}
void WriteJson(const fs::path& path, const json& value) {
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before another process is started to read it.
    std::ofstream(path) << value.dump(1);
}
void WriteBytes(const fs::path& path, const std::string& bytes) {
    // An existing folder is no error here, so the same call serves files that replace shipped ones
    // and files in new folders.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream-buffer iterators keep whitespace and zero bytes, which formatted reading would skip
    // or split on. A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Edits the fields of the first component of `type` in a scene file.
void EditComponent(const fs::path& scene, const std::string& type, const std::function<void(json&)>& edit) {
    json document = ReadJson(scene);
    // Held in a std::function because the lambda has to call itself for the children. The search
    // is depth first, an object's own components before its children, and true means the edit was
    // made and the search can stop.
    std::function<bool(json&)> visit = [&](json& object) {
        if (object.contains("components")) {
            for (json& component : object["components"]) {
                if (component["type"] == type) {
                    // The fields are passed by reference, so the edit changes the document that is
                    // written back below.
                    edit(component["fields"]);
                    return true;
                }
            }
        }
        if (object.contains("children")) {
            for (json& child : object["children"]) {
                if (visit(child)) {
                    return true;
                }
            }
        }
        return false;
    };
    for (json& object : document["objects"]) {
        if (visit(object)) {
            break;
        }
    }
    // Written back even when no component matched. Such a case shows up later, when the program
    // does not report the expected damage.
    WriteJson(scene, document);
}
void FlipMiddleByte(const fs::path& path) {
    std::string bytes = ReadBytes(path);
    // Inverting all eight bits guarantees a different value, for example 0x0F becomes 0xF0, while
    // the file keeps its length. The file must hold at least one byte.
    bytes[bytes.size() / 2] = static_cast<char>(~bytes[bytes.size() / 2]);
    WriteBytes(path, bytes);
}
void Bake(const fs::path& content, const std::string& scene) {
    const RunResult baked =
        engine::testing::RunProgram(std::string(KNOCKABOUT_BAKER) + " " + content.string() + " " + scene);
    // ASSERT_EQ needs a function that returns void, and a failure leaves just this function: the
    // calling lambda carries on, with the test already marked as failed.
    ASSERT_EQ(baked.exitCode, 0) << baked.output;
}

constexpr const char* Level1 = "scenes/levels/level1.scene.json";
// The level played at stored index 1, as indexes count from zero. Cases that must also reach the
// running game therefore damage this scene and its navmesh.
constexpr const char* Level2 = "scenes/levels/level2.scene.json";
constexpr const char* Font = "fonts/DejaVuSans.ttf";
// Source of the bytes for the truncated font. On a machine without this file ReadBytes gives an
// empty string, and the case then does the same as EmptyFont.
constexpr const char* SystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One row of the table. The check and the run have separate expectations because they may differ:
// a bad font or navmesh fails the check with 1, yet the game still exits 0.
struct Damage {
    const char* name;
    std::function<void(const fs::path& content)> apply;
    /// The exit code of --check-content and a text it must print.
    int checkExit;
    // Matched as a substring of the whole output, so a row can give just the part that matters.
    const char* checkSays;
    /// A headless run at stored level 1 (--frames 240): its exit code and a text it must print.
    int runExit;
    const char* runSays;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

const Damage Cases[] = {
    {"NullLevel",
     [](const fs::path& c) {
         json levels = ReadJson(c / "levels.asset.json");
         // Inserted as the second entry, so the null has index 1, the index in the expected
         // message and also the stored level. The levels after it move up by one.
         levels["fields"]["_levels"].insert(levels["fields"]["_levels"].begin() + 1, nullptr);
         WriteJson(c / "levels.asset.json", levels);
     },
     1, "levels.asset.json: component 'LevelsContainer': field '_levels[1]' is null", 1,
     "field '_levels[1]' is null"},
    {"NullPreloadScene",
     [](const fs::path& c) {
         json levels = ReadJson(c / "levels.asset.json");
         // The null goes to the end, so the expected index 1 holds as long as the shipped list has
         // exactly one entry.
         levels["fields"]["_scenesForPreload"].push_back(nullptr);
         WriteJson(c / "levels.asset.json", levels);
     },
     1, "field '_scenesForPreload[1]' is null", 1, "field '_scenesForPreload[1]' is null"},
    {"EmptyLevelList",
     [](const fs::path& c) {
         json levels = ReadJson(c / "levels.asset.json");
         levels["fields"]["_levels"] = json::array();
         WriteJson(c / "levels.asset.json", levels);
     },
     1, "levels.asset.json: component 'LevelsContainer': field '_levels' is empty", 1,
     "field '_levels' is empty"},
    {"TruncatedFont", [](const fs::path& c) { WriteBytes(c / Font, ReadBytes(SystemFont).substr(0, 4000)); },
     1, "fonts/DejaVuSans.ttf: not a usable TrueType font", 0, "level 1 running"},
    {"EmptyFont", [](const fs::path& c) { WriteBytes(c / Font, ""); }, 1,
     "fonts/DejaVuSans.ttf: not a usable TrueType font: too short", 0, "level 1 running"},
    {"BrokenLevelScene",
     [](const fs::path& c) {
         EditComponent(c / Level2, "engine.NavMeshSettings", [](json& f) { f["_noSuchField"] = 1; });
     },
     1, "scenes/levels/level2.scene.json: object 'navigation': component 'engine.NavMeshSettings'", 1,
     "knockabout: scenes/levels/level2.scene.json"},
    {"ZeroCellSize",
     [](const fs::path& c) {
         // Zero is the excluded end of the accepted range (0, 10].
         EditComponent(c / Level2, "engine.NavMeshSettings", [](json& f) { f["_cellSize"] = 0; });
     },
     1, "component 'engine.NavMeshSettings': cell size must be within (0, 10] m", 1,
     "cell size must be within"},
    {"HugeGravity",
     [](const fs::path& c) {
         json project = ReadJson(c / "project.json");
         // The braces become a JSON array of three numbers. -1e308 is still a finite double, so it
         // parses as a number and has to be caught by the range check, which names element 1.
         project["gravity"] = {0, -1e308, 0};
         WriteJson(c / "project.json", project);
     },
     1, "project.json: 'gravity[1]' must be within", 1, "knockabout: project.json: 'gravity[1]'"},
    {"DamagedBakedNavMesh",
     [](const fs::path& c) {
         // Baking first gives a navmesh that belongs to this scene, so the flipped byte is the one
         // thing wrong with it and the checksum is what reports it.
         Bake(c, Level2);
         FlipMiddleByte(c / "scenes/levels/level2.navmesh.bin");
     },
     1, "level2.navmesh.bin: damaged (checksum mismatch)", 0, "checksum mismatch"},
    {"LyingNavMeshTile",  // the checksum matches, the tile header's vertex count does not
     [](const fs::path& c) {
         // Overwriting has to be asked for: the content already has a file of this name, and
         // copy_file would otherwise throw.
         fs::copy_file(KNOCKABOUT_NAVMESH_REGRESSIONS "/lying-vertex-count.navmesh.bin",
                       c / "scenes/levels/level2.navmesh.bin", fs::copy_options::overwrite_existing);
     },
     1, "level2.navmesh.bin: tile header counts out of range", 0, "tile header counts out of range"},
    {"NavMeshOfAnotherCourse",
     [](const fs::path& c) {
         // The copied file is itself undamaged; what is wrong is the scene it lies beside.
         fs::copy_file(c / "scenes/levels/level3.navmesh.bin", c / "scenes/levels/level2.navmesh.bin",
                       fs::copy_options::overwrite_existing);
     },
     1, "scenes/levels/level2.navmesh.bin: baked from another course", 0, "baked from another course"},
    {"NavMeshPathIsAFolder",
     [](const fs::path& c) {
         // The file has to go first, because a folder cannot be created under a name that a
         // regular file holds.
         fs::remove(c / "scenes/levels/level2.navmesh.bin");  // the shipped one
         fs::create_directories(c / "scenes/levels/level2.navmesh.bin");
     },
     1, "scenes/levels/level2.navmesh.bin: is a folder", 0, "level2.navmesh.bin: is a folder"},
    // References a race cannot do without, and a clip that animates nothing: named by the check
    // and by the loader, file, object, component and field.
    {"NullLevelsContainer",
     [](const fs::path& c) {
         EditComponent(c / "scenes/boot.scene.json", "LevelLoader",
                       [](json& f) { f["_levelsContainer"] = nullptr; });
     },
     1,
     "scenes/boot.scene.json: object 'levelLoader': component 'LevelLoader': field '_levelsContainer': is "
     "required and "
     "not set",
     1, "field '_levelsContainer': is required and not set"},
    {"NullPlayerOfTheOutcome",
     [](const fs::path& c) {
         EditComponent(c / Level2, "Rework.WinLoseSetup", [](json& f) { f["_player"] = nullptr; });
     },
     1, "level2.scene.json: object 'outcome': component 'Rework.WinLoseSetup': field '_player': is required",
     1, "field '_player': is required and not set"},
    {"NoFinishScreenOfTheOutcome",
     [](const fs::path& c) {
         // Erases the key instead of setting it to null: an absent reference must give the same
         // message as a null one.
         EditComponent(c / Level2, "Rework.WinLoseSetup", [](json& f) { f.erase("_finishScreen"); });
     },
     1, "component 'Rework.WinLoseSetup': field '_finishScreen': is required", 1,
     "field '_finishScreen': is required and not set"},
    {"NullFollowCameraTarget",
     [](const fs::path& c) {
         EditComponent(c / Level2, "engine.FollowCamera", [](json& f) { f["_follow"] = nullptr; });
     },
     1, "component 'engine.FollowCamera': field '_follow': is required", 1, "field '_follow': is required"},
    {"NullFinishOfThePlacing",
     [](const fs::path& c) {
         EditComponent(c / Level2, "RunnerPlace", [](json& f) { f["_finish"] = nullptr; });
     },
     1, "level2.scene.json: object 'place': component 'RunnerPlace': field '_finish': is required", 1,
     "field '_finish': is required"},
    {"ClipWithoutTracks",
     [](const fs::path& c) {
         json clip = ReadJson(c / "anim/racer/run.clip.json");
         clip["tracks"] = json::array();
         // Root motion alone would make the clip valid, so emptying the tracks is not enough.
         clip.erase("rootMotion");
         WriteJson(c / "anim/racer/run.clip.json", clip);
     },
     1, "anim/racer/run.clip.json: tracks: a clip needs at least one track, root motion or event", 1,
     "anim/racer/run.clip.json"},
    {"MissingProjectSettings", [](const fs::path& c) { fs::remove(c / "project.json"); }, 1,
     "project.json: missing from the content folder", 1, "unknown layer"},
    {"OversizedClip",
     [](const fs::path& c) {
         std::ofstream clip(c / "anim/huge.clip.json");
         clip << "{\"pad\": \"";
         // Seventeen blocks of 1,048,576 bytes make 17,825,792. The opening text adds 9 and the
         // closing text 2, which gives the 17,825,803 bytes in the expected message.
         const std::string block(1 << 20, 'x');
         for (int i = 0; i < 17; ++i) {
             clip << block;
         }
         clip << "\"}";
     },
     1, "anim/huge.clip.json: 17825803 bytes, more than the limit", 0, "level 1 running"},
    {"TruncatedImage",
     [](const fs::path& c) {
         WriteBytes(c / "sprites/button.png", ReadBytes(c / "sprites/button.png").substr(0, 300));
     },
     1, "sprites/button.png: not a readable image", 1, "sprites/button.png: not a readable image"},
    {"MissingSettings", [](const fs::path& c) { fs::remove(c / "Resources/Settings.asset.json"); }, 0,
     "warning: Resources/Settings.asset.json is missing", 0, "level 1 running"},
};

// GoogleTest builds a new fixture for each case, so every row starts from its own fresh copy and
// damage does not carry over to the next.
class DamagedContent : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override {
        fs::copy(KNOCKABOUT_CONTENT_DIR, content.Path(), fs::copy_options::recursive);
        auto store = engine::PrefsStore::OpenFile(data.File("prefs.sqlite3"));
        store->SetInt("level_index", 1);
        // Both seeded values are non-zero, so a store reset to zeros would fail the final
        // comparison.
        store->SetInt("PlayerCoins", 345);
    }

    RunResult Run(const std::string& arguments) const {
        return engine::testing::RunProgram(std::string(KNOCKABOUT_EXECUTABLE) + " --content " +
                                           content.Path().string() + " " + arguments);
    }

    static void ExpectNoSanitizerReport(const RunResult& run) {
        // UndefinedBehaviorSanitizer reports with "runtime error" and by default lets the program
        // go on, so the exit code alone could hide it. The other sanitizers print their own name,
        // which ends in "Sanitizer".
        EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
    }

    engine::testing::TempDir content;
    // Kept apart from the content copy, so the store is not among the files being checked.
    engine::testing::TempDir data;
};

TEST_P(DamagedContent, IsNamedByTheCheckAndTheGameKeepsTheProgress) {
    const Damage& damage = GetParam();
    damage.apply(content.Path());

    const RunResult check = Run("--check-content");
    ExpectNoSanitizerReport(check);
    EXPECT_EQ(check.exitCode, damage.checkExit) << check.output;
    EXPECT_NE(check.output.find(damage.checkSays), std::string::npos) << check.output;

    // The frame count ends a run that loads successfully; a run that cannot load is expected to
    // stop with its own exit code.
    const RunResult run = Run("--headless --no-analytics --frames 240 --data-dir " + data.Path().string());
    ExpectNoSanitizerReport(run);
    EXPECT_EQ(run.exitCode, damage.runExit) << run.output;
    EXPECT_NE(run.output.find(damage.runSays), std::string::npos) << run.output;

    // Read back after both processes have ended, so the comparison covers the failed runs as well
    // as those that played.
    auto store = engine::PrefsStore::OpenFile(data.File("prefs.sqlite3"));
    EXPECT_EQ(store->GetInt("level_index"), 1);
    EXPECT_EQ(store->GetInt("PlayerCoins"), 345);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedContent, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             // GoogleTest appends this to the test name, so each row's name must
                             // be unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(DamagedContentRuns, AutoplayExitsNonZeroWhenTheLevelCannotLoad) {
    engine::testing::TempDir content;
    engine::testing::TempDir data;
    fs::copy(KNOCKABOUT_CONTENT_DIR, content.Path(), fs::copy_options::recursive);
    // The array and the object are left open, so parsing fails at the end of the file. The data
    // folder is empty, so the run starts at the first level, the one damaged here.
    WriteBytes(content.Path() / Level1, "{\"objects\": [");
    const RunResult run = engine::testing::RunProgram(
        std::string(KNOCKABOUT_EXECUTABLE) + " --headless --autoplay --no-analytics --seconds 30 --content " +
        content.Path().string() + " --data-dir " + data.Path().string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("knockabout: scenes/levels/level1.scene.json"), std::string::npos)
        << run.output;
}

// Makes the data folder and its store unwritable, for root too where the file system allows
// (the immutable attribute); undone when the object goes.
class FrozenFolder {
public:
    // Clearing the write bits stops an ordinary user but not root, so the immutable attribute is
    // tried on top. Setting it needs privileges and file system support; a failure is accepted and
    // leaves the permission bits to do the work.
    explicit FrozenFolder(const fs::path& folder) : _folder(folder) {
        for (const fs::path& path : {_folder / "prefs.sqlite3", _folder}) {
            fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }
        _immutable = engine::testing::RunProgram("chattr +i " + Files()).exitCode == 0;
    }
    // The attribute must come off first, because permissions of an immutable file cannot be
    // changed. Write access has to return before the temporary folder can be emptied and deleted.
    ~FrozenFolder() {
        if (_immutable) {
            engine::testing::RunProgram("chattr -i " + Files());
        }
        fs::permissions(_folder, fs::perms::owner_write, fs::perm_options::add);
        fs::permissions(_folder / "prefs.sqlite3", fs::perms::owner_write, fs::perm_options::add);
    }
    // Finds out by trying to create a file, since neither the permission bits nor the result of
    // chattr proves that writing fails for this user.
    bool Frozen() const { return !std::ofstream(_folder / "probe"); }

private:
    std::string Files() const { return (_folder / "prefs.sqlite3").string() + " " + _folder.string(); }
    fs::path _folder;
    // Set when chattr +i succeeded, so the destructor does not try to clear an attribute that was
    // not set.
    bool _immutable = false;
};

TEST(DamagedDataRuns, AStoreThatCannotBeWrittenIsReadAndKeptAsItWas) {
    engine::testing::TempDir data;
    // Each store handle is a temporary that is gone at the end of its statement, so none is held
    // when the folder is frozen.
    PrefsStore::OpenFile(data.File("prefs.sqlite3"))->SetInt("level_index", 1);
    PrefsStore::OpenFile(data.File("prefs.sqlite3"))->SetInt("PlayerCoins", 345);
    // Declared outside the block so that the result outlives the frozen state.
    RunResult run;
    {
        FrozenFolder frozen(data.Path());
        if (!frozen.Frozen()) {
            // Skipping returns from the test, and the destructor still thaws the folder. It runs
            // before that of data, which was declared earlier.
            GTEST_SKIP() << "this file system lets the test user write a read-only folder";
        }
        run = engine::testing::RunProgram(std::string(KNOCKABOUT_EXECUTABLE) +
                                          " --headless --autoplay --no-analytics --seconds 40 --content " +
                                          KNOCKABOUT_CONTENT_DIR + " --data-dir " + data.Path().string());
    }
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("prefs.sqlite3 cannot be written"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("level 1 running"), std::string::npos) << "the stored level is played";
    EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
    // The block above has ended, so the folder is writable again when the store is opened. Coins
    // or a level gained during the autoplay run must not have reached the file.
    auto store = PrefsStore::OpenFile(data.File("prefs.sqlite3"));
    EXPECT_EQ(store->GetInt("level_index"), 1);
    EXPECT_EQ(store->GetInt("PlayerCoins"), 345);
}

}  // namespace
