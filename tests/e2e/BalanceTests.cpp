/*
 * Checks the balance run both as a command and through its functions. One test starts the
 * executable and compares the printed table, the JSON and the chart it leaves in one output
 * folder. Another plays races with a scripted worker and passes the results on: races are summed
 * into rows, then rows and races become the JSON and the table. Both play on a temporary copy of
 * the content, which has to exist until their workers are done. The last test needs no race and
 * checks the level captions alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "Balance.h"
#include "engine/render/Texture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that can't be opened gives null and malformed text gives a discarded value instead of an
// exception, so the callers' is_object checks catch both.
json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return in ? json::parse(in, nullptr, false) : json();
}

/// The shipped content with a level list of two short gap courses, so that races take seconds.
struct ShortCourses {
    engine::testing::TempDir content;
    ShortCourses() {
        fs::copy(KNOCKABOUT_CONTENT_DIR, content.Path(), fs::copy_options::recursive);
        fs::create_directories(content.Path() / "scenes" / "test");
        // copy_file does not create parent folders, so the folder has to be made first.
        fs::copy_file(fs::path(KNOCKABOUT_E2E_DATA_DIR) / "gap-course.scene.json",
                      content.Path() / "scenes" / "test" / "gap-course.scene.json");
        json levels = ReadJson(content.Path() / "levels.asset.json");
        // The same course is listed twice, which gives two level indices, 0 and 1, with one scene
        // name.
        levels["fields"]["_levels"] =
            json::array({"scenes/test/gap-course.scene.json", "scenes/test/gap-course.scene.json"});
        // The temporary stream closes at the end of the statement, so the list is on disk before a
        // game reads it.
        std::ofstream(content.Path() / "levels.asset.json") << levels.dump(1);
    }
};

TEST(Balance, TwoLevelsThreeSeedsGiveTheTableAJsonWithTheSameNumbersAndAChart) {
    ShortCourses courses;
    engine::testing::TempDir out;
    const auto run =
        engine::testing::RunProgram(std::string(KNOCKABOUT_EXECUTABLE) +
                                    " --balance --levels 1-2 --seeds 3 --skill 1 --jobs 3 --race-limit 30"
                                    " --content " +
                                    courses.content.Path().string() + " --out " + out.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const json report = ReadJson(out.Path() / "balance.json");
    ASSERT_TRUE(report.is_object()) << run.output;
    EXPECT_EQ(report["seeds"], 3);
    ASSERT_EQ(report["levels"].size(), 2u);
    // Two levels times three seeds.
    ASSERT_EQ(report["races"].size(), 6u);
    for (int level = 0; level < 2; ++level) {
        const json& row = report["levels"][level];
        EXPECT_EQ(row["caption"], "Level 1-" + std::to_string(level + 1));
        EXPECT_EQ(row["races"], 3);
        EXPECT_EQ(row["failed"], 0) << run.output;
        int wins = 0;
        for (const json& race : report["races"]) {
            // The level in the report counts from 0, while the command line and the captions count
            // from 1.
            wins += race["level"] == level && race["result"] == "win" ? 1 : 0;
        }
        EXPECT_EQ(row["wins"], wins);
        // The table's line for the level carries the same win rate and median time.
        char expected[64];
        // The widths are part of the expectation: 2 wins of 3 are 66.7, printed as "  67%".
        std::snprintf(expected, sizeof expected, "Level 1-%d  gap-course     3 %4.0f%%", level + 1,
                      100.0 * wins / 3);
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
        char median[32];
        std::snprintf(median, sizeof median, " %6.1fs", row["medianTime"].get<double>());
        EXPECT_NE(run.output.find(median), std::string::npos) << median << "\n" << run.output;
    }
    std::ifstream png(out.Path() / "balance.png", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    std::string error;
    const auto chart = engine::Texture::Decode(bytes, error);
    ASSERT_TRUE(chart) << error;
    EXPECT_EQ(chart->Width(), 1200);
}

TEST(Balance, AWorkerThatCrashesOrHangsIsAFailedRaceWithItsSeedAndTheOthersAreCounted) {
    ShortCourses courses;
    engine::testing::TempDir out;
    BalanceSettings settings;
    settings.levels = {0};
    settings.sceneNames = {"gap-course", "gap-course"};
    settings.seeds = 3;
    settings.jobs = 3;
    settings.raceLimit = 30;
    settings.workerTimeout = 8;  // the real race of seed 0 takes a second or two
    settings.out = out.Path().string();
    // Seed 1 crashes, seed 2 hangs; seed 0 plays its race.
    settings.worker = {
        "/bin/sh", "-c",
        std::string("case \" $* \" in *' --seed 1 '*) kill -SEGV $$;; *' --seed 2 '*) sleep 600;; esac; "
                    "exec ") +
            KNOCKABOUT_EXECUTABLE + " \"$@\"",
        "worker"};
    settings.workerArguments = {"--content", courses.content.Path().string()};
    int reported = 0;
    // Failed races count as done too, so the last call has to report 3 of 3.
    const std::vector<BalanceRace> races = PlayBalanceRaces(settings, [&](int done, int total) {
        EXPECT_EQ(total, 3);
        reported = done;
    });
    EXPECT_EQ(reported, 3);
    ASSERT_EQ(races.size(), 3u);
    // Results are indexed by seed, in whatever order the parallel workers end.
    EXPECT_FALSE(races[0].failed) << races[0].failure;
    EXPECT_TRUE(races[1].failed);
    EXPECT_EQ(races[1].seed, 1u);
    EXPECT_NE(races[1].failure.find("crashed"), std::string::npos) << races[1].failure;
    EXPECT_TRUE(races[2].failed);
    EXPECT_NE(races[2].failure.find("hung"), std::string::npos) << races[2].failure;

    const std::vector<BalanceRow> rows = SummariseBalance(races, settings.levels, settings.sceneNames);
    // The rows follow the one level played, not the two scene names.
    ASSERT_EQ(rows.size(), 1u);
    // Failed races stay in the count of races but not in the win rate, which here rests on seed 0
    // alone and so is 0 or 1.
    EXPECT_EQ(rows[0].races, 3);
    EXPECT_EQ(rows[0].failed, 2);
    EXPECT_EQ(rows[0].WinRate(), races[0].record.won ? 1.0 : 0.0);  // over the races that ran
    const json report = json::parse(BalanceJson(settings, rows, races));
    EXPECT_EQ(report["races"][1]["result"], "failed");
    EXPECT_EQ(report["races"][1]["seed"], 1);
    EXPECT_EQ(report["races"][2]["result"], "failed");
    EXPECT_NE(BalanceTable(rows).find("2 failed"), std::string::npos) << BalanceTable(rows);
}

TEST(Balance, CaptionsNameWorldsOfFiveLevels) {
    // Indices count from 0: 12 is two full worlds of five and two levels more, so the third level
    // of world 3. The pairs 4 and 5 check the step from one world to the next.
    const std::pair<int, const char*> cases[] = {
        {0, "Level 1-1"}, {4, "Level 1-5"}, {5, "Level 2-1"}, {12, "Level 3-3"}, {14, "Level 3-5"}};
    for (const auto& [index, caption] : cases) {
        EXPECT_EQ(LevelCaption(index), caption) << index;
    }
}

}  // namespace
