#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

using engine::testing::RunResult;

// Runs the real game executable with `arguments`.
RunResult RunGame(const std::string& arguments) {
    return engine::testing::RunProgram(std::string(KNOCKABOUT_EXECUTABLE) + " " + arguments);
}

TEST(Boot, HeadlessBootLoadsTheStoredLevelAndRemembersAChosenOne) {
    engine::testing::TempDir data;
    const std::string dataDir = " --headless --data-dir " + data.Path().string();

    RunResult first = RunGame("--frames 300" + dataDir);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("level 0 running: level1"), std::string::npos) << first.output;

    RunResult chosen = RunGame("--frames 60 --level 1" + dataDir);
    EXPECT_NE(chosen.output.find("level 1 running: level2"), std::string::npos) << chosen.output;

    RunResult again = RunGame("--frames 60" + dataDir);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.output.find("level 1 running: level2"), std::string::npos) << again.output;
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "prefs.sqlite3"));
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "knockabout.log"));
}

TEST(Boot, ALevelIndexBeyondTheListStartsAtTheFirstLevel) {
    engine::testing::TempDir data;
    RunResult run = RunGame("--headless --frames 60 --level 40 --data-dir " + data.Path().string());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("warning: stored level index 40"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("level 0 running: level1"), std::string::npos) << run.output;
}

TEST(Boot, ACorruptPrefsFileIsSetAsideAndTheGameStarts) {
    engine::testing::TempDir data;
    std::ofstream(data.Path() / "prefs.sqlite3") << "this is not a database, it is a shopping list";
    RunResult run = RunGame("--headless --frames 60 --data-dir " + data.Path().string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("warning:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("level 0 running: level1"), std::string::npos) << run.output;
    int setAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.Path())) {
        setAside += entry.path().filename().string().find("prefs.sqlite3.corrupt-") == 0 ? 1 : 0;
    }
    EXPECT_EQ(setAside, 1);
}

TEST(ContentCheck, TheShippedContentIsValid) {
    RunResult run = RunGame("--check-content");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("content OK"), std::string::npos);
}

TEST(ContentCheck, ABrokenContentFolderFailsWithTheProblemNamed) {
    engine::testing::TempDir content;
    std::filesystem::copy(KNOCKABOUT_CONTENT_DIR, content.Path(), std::filesystem::copy_options::recursive);
    std::ofstream(content.Path() / "scenes" / "levels" / "level2.scene.json")
        << R"({"objects": [{"id": "course", "components": [{"type": "NoSuchThing"}]}]})";
    RunResult run = RunGame("--check-content --content " + content.Path().string());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("scenes/levels/level2.scene.json: object 'course': component 'NoSuchThing': "
                              "unknown component type 'NoSuchThing'"),
              std::string::npos)
        << run.output;

    RunResult boot = RunGame("--headless --frames 60 --level 1 --content " + content.Path().string() +
                             " --data-dir " + (content.Path() / "data").string());
    EXPECT_NE(boot.output.find("error: cannot load scene"), std::string::npos) << boot.output;
}

TEST(CommandLine, BadOptionsAreRefusedWithAReason) {
    RunResult unknown = RunGame("--fly");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("unknown option '--fly'"), std::string::npos);
    RunResult bad = RunGame("--frames many");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("bad value 'many' for --frames"), std::string::npos);
}

}  // namespace
