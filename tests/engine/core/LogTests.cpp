/*
 * Checks what the log writes to a file and what captures collect. The log's outputs are set
 * through static calls and so outlast a single test, which is why the fixture mutes the console
 * and puts the settings back afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// A file that cannot be opened reads as no lines.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

class LogTest : public ::testing::Test {
protected:
    LogTest() { Log::SetConsole(false); }
    ~LogTest() override {
        // The log lets go of the file before it is removed; some systems refuse to delete an open
        // one.
        Log::SetFile("");
        Log::SetConsole(true);
        std::filesystem::remove(_path);
    }

    // Named after the running test, so tests do not write into each other's file.
    const std::filesystem::path _path =
        std::filesystem::path(::testing::TempDir()) /
        (std::string("knockabout-log-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(LogTest, InfoLinesArePlainAndProblemsAreMarked) {
    // Lines left by an aborted run must not be read as this one's.
    std::filesystem::remove(_path);
    ASSERT_TRUE(Log::SetFile(_path.string()));
    Log::Info("race started");
    Log::Warning("slow frame");
    Log::Error("lost the player");
    Log::SetFile("");
    Log::Info("not in the file");
    EXPECT_THAT(ReadLines(_path),
                ElementsAre("race started", "warning: slow frame", "error: lost the player"));
}

TEST_F(LogTest, CapturesSeeEveryLineWhileTheyLive) {
    LogCapture outer;
    Log::Info("one");
    std::vector<LogLine> inner;
    {
        LogCapture nested;
        Log::Warning("two");
        // Copied out because the capture ends with this block.
        inner = nested.Lines();
    }
    Log::Error("three");
    // Only the line logged during its life, while the outer capture has all three.
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].text, "two");

    const std::vector<LogLine> lines = outer.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[1].text, "two");  // the text without its marker
    EXPECT_EQ(lines[2].level, LogLevel::Error);
    EXPECT_TRUE(outer.Contains("thr", LogLevel::Error));
    EXPECT_FALSE(outer.Contains("thr", LogLevel::Info));
    EXPECT_TRUE(outer.ContainsAny("tw"));
    EXPECT_EQ(outer.Errors(), "three\n") << "the error lines by their level, whatever they say";
    outer.Clear();
    EXPECT_TRUE(outer.Lines().empty());
}

TEST_F(LogTest, UnopenableFileIsAWarningNotACrash) {
    LogCapture capture;
    // _path is not a directory here, so nothing can be opened beneath it.
    EXPECT_FALSE(Log::SetFile((_path / "no" / "such" / "dir.log").string()));
    EXPECT_TRUE(capture.Contains("cannot open log file", LogLevel::Warning));
    Log::Info("still logging");
    EXPECT_TRUE(capture.Contains("still logging"));
}

}  // namespace
}  // namespace engine
