/*
 * Runs the built game executable as a child program with chosen command lines, then judges it by
 * exit code, printed text and the files it leaves in its data folder. The tests share no state
 * with each other: those that start a level pass a temporary folder as the data folder, and runs
 * within one test see each other's saved state only when they are given the same folder. The
 * expected texts are matched as substrings, so rewording a message in the game means changing it
 * here as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

using engine::testing::RunResult;

// Runs the real game executable with `arguments`.
RunResult RunGame(const std::string& arguments) {
    // The arguments are appended as one string after a single space, so callers put the spaces
    // between options themselves; that is why the shared fragments below begin with a space where
    // they are added on.
    return engine::testing::RunProgram(std::string(KNOCKABOUT_EXECUTABLE) + " " + arguments);
}

/// A command of the README's picture table: its options without the screenshot, and the picture's
/// name ("shop" for docs/screenshots/shop.png).
struct PictureCommand {
    // The text before and after the screenshot option joined together, so options on either side
    // of it are kept.
    std::string options;
    std::string picture;
};

// Reads the commands out of the README itself, so the documentation and the test cannot drift
// apart. A line "knockabout --level 2 --screenshot docs/screenshots/shop.png --seed 7" would give
// the options "--level 2 --seed 7" and the picture "shop": the third group keeps its leading
// space, so the two halves join properly.
std::vector<PictureCommand> ReadmePictureCommands() {
    // The README is looked up one folder above the content folder. If it cannot be opened, the
    // first getline fails and the list comes back empty, which the caller's count check catches.
    std::ifstream readme(std::filesystem::path(KNOCKABOUT_CONTENT_DIR) / ".." / "README.md");
    const std::regex command(R"(^knockabout (.*) --screenshot docs/screenshots/([a-z-]+)\.png(.*)$)");
    std::vector<PictureCommand> commands;
    for (std::string line; std::getline(readme, line);) {
        // regex_match needs the whole line to fit, so an indented command or one with a prompt in
        // front is passed over.
        if (std::smatch m; std::regex_match(line, m, command)) {
            commands.push_back({m[1].str() + m[3].str(), m[2].str()});
        }
    }
    return commands;
}

// Every command of the README's picture table exits cleanly from a fresh data folder and ends on
// the screen its picture is named after, as the screens' own parts report it (not the pixels).
// Headless in place of the window: a bounded run steps the same fixed frames either way.
TEST(Boot, EachReadmePictureCommandEndsOnTheScreenItsPictureNames) {
    const std::vector<PictureCommand> commands = ReadmePictureCommands();
    // Without this check an empty list would pass with nothing run. Adding or removing a picture
    // command in the README means changing the number.
    ASSERT_EQ(commands.size(), 5u) << "the README's picture table";
    // One folder per run, because the runs overlap in time. Declared before the futures, so it is
    // destroyed after them: a future from std::async waits for its task when destroyed, and the
    // tasks hold references to these folders.
    std::vector<engine::testing::TempDir> data(commands.size());
    std::vector<std::future<RunResult>> runs;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // The index is captured by value since the loop goes on changing it while the tasks run.
        // The async policy starts each run at once instead of leaving it until get is called.
        runs.push_back(std::async(std::launch::async, [&, i] {
            return RunGame(commands[i].options + " --headless --verbose --no-analytics --data-dir " +
                           data[i].Path().string());
        }));
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i].options);
        const RunResult run = runs[i].get();
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // The closing newline makes the name match to its end, so "shop" would not be satisfied by
        // a longer name that starts with it.
        EXPECT_NE(run.output.find("screen: " + commands[i].picture + "\n"), std::string::npos) << run.output;
    }
}

// Three runs share one data folder, so their order matters. The last run names no level, yet must
// start level 1, which it can only know from what the second run stored. Indexes count from 0 and
// scene names from 1, hence index 1 with "level2".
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

// A stored index the list no longer reaches (the list shrank) starts over; one asked for on the
// command line is refused with the range instead.
TEST(Boot, ALevelIndexBeyondTheListStartsAtTheFirstLevel) {
    engine::testing::TempDir data;
    // Stored before the game starts, under the key the game reads. 40 is well past the last index,
    // 14.
    engine::PrefsStore::OpenFile((data.Path() / "prefs.sqlite3").string())->SetInt("level_index", 40);
    RunResult run = RunGame("--headless --frames 60 --data-dir " + data.Path().string());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("warning: stored level index 40"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("level 0 running: level1"), std::string::npos) << run.output;
}

TEST(Boot, ACorruptPrefsFileIsSetAsideAndTheGameStarts) {
    engine::testing::TempDir data;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the game opens the file.
    std::ofstream(data.Path() / "prefs.sqlite3") << "this is not a database, it is a shopping list";
    RunResult run = RunGame("--headless --frames 60 --data-dir " + data.Path().string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("warning:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("level 0 running: level1"), std::string::npos) << run.output;
    int setAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.Path())) {
        // A find result of 0 means the name starts with this prefix; whatever follows it is left
        // open.
        setAside += entry.path().filename().string().find("prefs.sqlite3.corrupt-") == 0 ? 1 : 0;
    }
    // Exactly one: none would mean the damaged file was lost rather than kept under another name.
    EXPECT_EQ(setAside, 1);
}

TEST(ContentCheck, TheShippedContentIsValid) {
    RunResult run = RunGame("--check-content");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("content OK"), std::string::npos);
}

TEST(ContentCheck, ABrokenContentFolderFailsWithTheProblemNamed) {
    engine::testing::TempDir content;
    // A full copy with a single scene replaced, so the failure can only come from that scene. The
    // copy has to come first, or it would meet the broken file already in place.
    std::filesystem::copy(KNOCKABOUT_CONTENT_DIR, content.Path(), std::filesystem::copy_options::recursive);
    std::ofstream(content.Path() / "scenes" / "levels" / "level2.scene.json")
        << R"({"objects": [{"id": "course", "components": [{"type": "NoSuchThing"}]}]})";
    RunResult run = RunGame("--check-content --content " + content.Path().string());
    EXPECT_NE(run.exitCode, 0);
    // The message must lead to the fault step by step: file relative to the content folder, object
    // id, component, then the cause.
    EXPECT_NE(run.output.find("scenes/levels/level2.scene.json: object 'course': component 'NoSuchThing': "
                              "unknown component type 'NoSuchThing'"),
              std::string::npos)
        << run.output;

    // Index 1 is the scene broken above, so an ordinary start must report the load error too.
    RunResult boot = RunGame("--headless --frames 60 --level 1 --content " + content.Path().string() +
                             " --data-dir " + (content.Path() / "data").string());
    EXPECT_NE(boot.output.find("error: cannot load scene"), std::string::npos) << boot.output;
}

TEST(CommandLine, BadOptionsAreRefusedWithAReason) {
    RunResult unknown = RunGame("--fly");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("unknown option '--fly'"), std::string::npos);
    // Values such as inf, nan, 0x10 and 1e2 are ones the C library's strtod accepts, so these rows
    // hold the options to plain decimal digits. Levels fail in two ways: "1-0" is a malformed
    // value, while "4-1" is well formed but would be index (4-1)*5 + (1-1) = 15, one past the
    // last, and is answered with the range.
    const struct {
        const char* arguments;
        const char* reason;
    } bad[] = {
        {"--frames many", "bad value 'many' for --frames"},
        {"--seconds inf", "bad value 'inf' for --seconds"},
        {"--seconds nan", "bad value 'nan' for --seconds"},
        {"--seconds 1e999", "bad value '1e999' for --seconds"},
        {"--seconds 0x10", "bad value '0x10' for --seconds"},
        {"--seconds 1e2", "bad value '1e2' for --seconds"},
        {"--frames +5", "bad value '+5' for --frames"},
        {"--seed -1", "bad value '-1' for --seed"},
        {"--level 1-0", "bad value '1-0' for --level"},
        {"--level 1-", "bad value '1-' for --level"},
        {"--level -3", "bad value '-3' for --level"},
        {"--level 0x2", "bad value '0x2' for --level"},
        {"--level 99", "--level 99: there is no such level; the levels are 0 to 14 (on screen 1-1 to 3-5)"},
        {"--level 2147483647", "the levels are 0 to 14"},
        {"--level 1-16",
         "--level 1-16: no level is shown as 1-16; the levels are 0 to 14 (on screen 1-1 to 3-5)"},
        {"--level 4-1", "no level is shown as 4-1"},
        {"--analytics-url ftp://x", "bad value 'ftp://x' for --analytics-url"}};
    for (const auto& c : bad) {
        RunResult run = RunGame(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.arguments << ": " << run.output;
    }
}

TEST(CommandLine, HelpGivesEveryFlagOneLine) {
    RunResult help = RunGame("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* flag :
         {"--headless", "--data-dir", "--content", "--level", "--scene", "--frames", "--seconds", "--seed",
          "--screenshot", "--analytics-url", "--no-analytics", "--autoplay", "--report", "--frame-stats",
          "--check-content", "--verbose", "--help", "--version"}) {
        // The newline and two spaces tie the match to the start of a help row, so a flag mentioned
        // in another flag's description does not count; the space after it rules out a longer flag
        // with the same beginning.
        const std::string line = std::string("\n  ") + flag + " ";
        const std::size_t at = help.output.find(line);
        // Must stop the test here: npos + 1 wraps round to 0, and the search below would start
        // again from the top.
        ASSERT_NE(at, std::string::npos) << flag;
        EXPECT_EQ(help.output.find(line, at + 1), std::string::npos) << flag << " twice";
    }
}

// The on-screen level name, a scene as a file path, and a content folder named in the errors.
TEST(CommandLine, LevelsAndScenesAreTakenAsPlayersWriteThem) {
    engine::testing::TempDir data;
    const std::string run = "--headless --frames 30 --data-dir " + data.Path().string();
    // Every world: the captions name five levels a world.
    for (const auto& [shown, index] : {std::pair{"1-2", 1}, std::pair{"2-1", 5}, std::pair{"3-5", 14}}) {
        RunResult label = RunGame(run + " --level " + shown);
        EXPECT_EQ(label.exitCode, 0) << shown;
        // With five levels a world, "2-1" is index (2-1)*5 + (1-1) = 5 and runs "level6". The
        // newline keeps "level2" from matching a name like "level20".
        EXPECT_NE(label.output.find("level " + std::to_string(index) + " running: level" +
                                    std::to_string(index + 1) + "\n"),
                  std::string::npos)
            << shown << ": " << label.output;
    }

    const std::filesystem::path demo =
        std::filesystem::path(KNOCKABOUT_CONTENT_DIR) / "scenes/demo/crowd.scene.json";
    // Both entries are made std::string because a braced list in a for loop needs a single element
    // type.
    for (const std::string& scene : {demo.string(), std::string("scenes/demo/crowd.scene.json")}) {
        RunResult byPath = RunGame(run + " --scene " + scene);
        EXPECT_EQ(byPath.exitCode, 0) << scene << ": " << byPath.output;
    }
    // The file really exists, so the refusal has to be about where it lies; the next case is the
    // reverse, a path within the folder with no file behind it.
    std::ofstream(data.Path() / "outside.scene.json") << "{}";
    RunResult outside = RunGame(run + " --scene " + (data.Path() / "outside.scene.json").string());
    EXPECT_EQ(outside.exitCode, 2);
    EXPECT_NE(outside.output.find("is not inside the content folder"), std::string::npos) << outside.output;
    RunResult missing = RunGame(run + " --scene scenes/nowhere.scene.json");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("no scene scenes/nowhere.scene.json in the content folder "),
              std::string::npos)
        << missing.output;
}

// The console shows one line when the analytics service is away; the log file keeps every try.
TEST(CommandLine, AnUnreachableAnalyticsServiceIsOneConsoleLine) {
    engine::testing::TempDir data;
    // Nothing normally listens on port 1 of the local machine, so the connection fails without
    // needing a network.
    RunResult run = RunGame("--headless --seconds 35 --analytics-url http://127.0.0.1:1 --data-dir " +
                            data.Path().string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::size_t warnings = 0;
    // Each search resumes one character past the last hit, so every occurrence is counted.
    for (std::size_t at = run.output.find("analytics service not reachable"); at != std::string::npos;
         at = run.output.find("analytics service not reachable", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << run.output;
    EXPECT_EQ(run.output.find("Sending ping to"), std::string::npos) << run.output;
    std::ifstream file(data.Path() / "knockabout.log");
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Sending ping to http://127.0.0.1:1/event/"), std::string::npos)
        << "the slash was added";
    EXPECT_NE(log.find("Failed to ping mallow"), std::string::npos);
}

}  // namespace
