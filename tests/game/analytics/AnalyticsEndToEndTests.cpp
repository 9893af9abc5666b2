/*
 * Runs the built game and the ping collector as child processes and checks what they exchange over
 * loopback HTTP. In one test the game pings a server inside the test, and the recorded request
 * paths must carry the device id the game left in its data folder. In another the collector
 * receives the ping and its printed text is checked. The last test calls ParsePing and Describe
 * directly, with no child process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/net/LoopbackServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tools/ping-collector/PingCollector.h"

namespace {

std::string Run(const std::string& command) {
    return engine::testing::RunProgram(command).output;
}

// Information lines such as the ping results are on the console only with --verbose.
std::string Game(const std::string& arguments) {
    return Run(std::string(KNOCKABOUT_EXECUTABLE) + " --headless --verbose " + arguments);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AnalyticsEndToEnd, APlaySessionPingsTheGivenAddressUnlessTurnedOff) {
    engine::testing::LoopbackServer server;
    engine::testing::TempDir data;
    const std::string dataDir = " --data-dir " + data.Path().string();
    // At 600 frames for 10 s, 700 frames reach the routine's first ping but not a second one at
    // 1200.
    const std::string output = Game("--frames 700 --analytics-url " + server.Root() + "base/" + dataDir);
    // The zero session at start-up, then the routine's ping 10 s (600 frames) later.
    ASSERT_EQ(server.Paths().size(), 2u) << output;
    std::string device = ReadFile(data.Path() / "device-id");
    device.pop_back();  // the line end
    const std::string prefix = "/base/event/knockabout/" + device + "/";
    for (const std::string& path : server.Paths()) {
        EXPECT_TRUE(path.starts_with(prefix)) << path;
        EXPECT_TRUE(path.ends_with("/0")) << path;
    }
    EXPECT_NE(output.find("Pinged mallow event"), std::string::npos) << output;
    EXPECT_NE(ReadFile(data.Path() / "analytics" / "social.jsonl").find("\"event\":\"activate_app\""),
              std::string::npos);

    // The same server is used again, so a total still at 2 shows that this run sent nothing.
    const std::string off = Game("--frames 700 --no-analytics --analytics-url " + server.Root() + dataDir);
    EXPECT_NE(off.find("Mallow session pings are off for this run"), std::string::npos) << off;
    EXPECT_EQ(server.Paths().size(), 2u);
}

TEST(AnalyticsEndToEnd, ThePingCollectorPrintsEachPing) {
    engine::testing::TempDir data;
    const std::string collector = std::string(PING_COLLECTOR_EXECUTABLE) + " --port 0 --count 1 --timeout 30";
    FILE* pipe = popen(collector.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 512> line{};
    // Port 0 lets the system pick a free port, so this line must be read before the game can be
    // given an address.
    ASSERT_NE(fgets(line.data(), static_cast<int>(line.size()), pipe), nullptr);
    const std::string listening = line.data();
    ASSERT_TRUE(listening.starts_with("listening on http://127.0.0.1:")) << listening;
    // Skips the 13 characters of "listening on " and also drops the line end that fgets keeps,
    // hence 14 less in length.
    const std::string root = listening.substr(13, listening.size() - 14);

    Game("--frames 5 --analytics-url " + root + " --data-dir " + data.Path().string());
    std::string printed;
    // Reads to the end of the output before pclose, which waits for the collector to exit.
    while (fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) {
        printed += line.data();
    }
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(printed.starts_with(
        "ping app=knockabout device=" + ReadFile(data.Path() / "device-id").substr(0, 36) + " time="))
        << printed;
    EXPECT_NE(printed.find(") length=0s level=0\n"), std::string::npos) << printed;
}

TEST(PingCollector, ReadsPingsFromPaths) {
    // Text glued in front of "event/" is accepted, and the level takes everything after the
    // length, slash included.
    const auto ping = ParsePing("/apievent/app-1/dev-2/1767312000/75/a/b c");
    ASSERT_TRUE(ping.has_value());
    EXPECT_EQ(Describe(*ping),
              "ping app=app-1 device=dev-2 time=1767312000 (2026-01-02T00:00:00Z) length=75s level=a/b c");
    // A time that is not a number still parses and is shown as "(?)".
    EXPECT_EQ(Describe(*ParsePing("/event/a/d/soon/0/0")),
              "ping app=a device=d time=soon (?) length=0s level=0");
    // The third path has app, device, time and length but no level, so it is not a ping.
    for (const char* path : {"/", "/favicon.ico", "/event/a/d/1/0", "/event/"}) {
        EXPECT_FALSE(ParsePing(path).has_value()) << path;
    }
}

}  // namespace
