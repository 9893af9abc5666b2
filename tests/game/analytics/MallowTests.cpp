#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/AnalyticsOptions.h"
#include "engine/platform/Application.h"
#include "engine/platform/SystemInfo.h"
#include "game/analytics/mallow/Mallow.h"
#include "game/analytics/mallow/MallowAnalytics.h"
#include "game/analytics/mallow/ZeroMallowSession.h"
#include "tests/engine/net/LoopbackServer.h"
#include "tests/game/analytics/AnalyticsFixture.h"

namespace {

using analytics_testing::StartUnixTime;
using engine::testing::LoopbackServer;
using Mallow::MallowAnalytics;
using Mallow::MallowBehaviour;

class MallowTest : public analytics_testing::AnalyticsFixture {
protected:
    // Starts the engine with the settings pointing at `url` and puts a MallowBehaviour in the
    // boot scene, at time scale 0 so that only real time moves.
    MallowBehaviour& Boot(const std::string& url) {
        WriteSettings(url);
        StartEngine();
        engine::Time::SetTimeScale(0);
        return GetScene().CreateObject("Mallow").AddComponent<MallowBehaviour>();
    }
    std::string DevicePath() const {
        return "/event/knockabout-test/" + engine::SystemInfo::DeviceUniqueIdentifier() + "/";
    }
    // "/event/app/device/<time>/<length>/<level>" for a ping sent `seconds` after start.
    std::string Ping(int seconds, int length, const std::string& level = "0") const {
        return DevicePath() + std::to_string(StartUnixTime + seconds) + "/" + std::to_string(length) + "/" +
               level;
    }
    // Waits (without frames) until the server has seen `count` requests.
    bool Received(std::size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (_server.Paths().size() < count && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return _server.Paths().size() >= count;
    }
    std::size_t Count(const std::string& fragment) const {
        const auto lines = _log.Lines();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(),
            [&](const engine::LogLine& l) { return l.text.find(fragment) != std::string::npos; }));
    }
    const Mallow::Mallow& Client() const {
        return dynamic_cast<const Mallow::Mallow&>(*MallowAnalytics::Analytics().at(0));
    }

    LoopbackServer _server;
};

TEST_F(MallowTest, ZeroSessionAtStartThenAPingEveryTenRealSecondsAtTimeScaleZero) {
    Boot(_server.Root());
    for (const char* line : {"Initializing Mallow", "Mallow initializing", "Mallow sending events"}) {
        EXPECT_TRUE(_log.Contains(line)) << line;
    }
    const std::string root = _server.Root().substr(0, _server.Root().size() - 1);
    EXPECT_TRUE(_log.Contains("Sending ping to " + root + Ping(0, 0)));
    ASSERT_TRUE(Received(1));
    EXPECT_EQ(_server.Paths()[0], Ping(0, 0));
    ASSERT_TRUE(StepUntil([&] { return _log.Contains("Pinged mallow event"); }));

    GetEngine().StepSeconds(9.9);
    EXPECT_EQ(_server.Paths().size(), 1u);  // the first ping is 10 s after the routine began
    GetEngine().StepSeconds(0.2);
    ASSERT_TRUE(Received(2));
    EXPECT_EQ(_server.Paths()[1], Ping(10, 10));
    GetEngine().StepSeconds(10);
    ASSERT_TRUE(Received(3));
    EXPECT_EQ(_server.Paths()[2], Ping(20, 20));
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_EQ(Count("Mallow sending events"), 3u);
}

TEST_F(MallowTest, AUrlWithoutTrailingSlashIsGluedToEvent) {
    Boot(_server.Root() + "api");
    ASSERT_TRUE(Received(1));
    EXPECT_EQ(_server.Paths()[0], "/api" + Ping(0, 0).substr(1));
}

TEST_F(MallowTest, PauseSendsTheSessionAndResumeStartsANewOne) {
    Boot(_server.Root());
    GetEngine().Step();
    ASSERT_TRUE(Received(1));  // requests in flight together may arrive in any order
    GetEngine().StepSeconds(4);
    engine::Application::SetPaused(true);
    GetEngine().Step();
    EXPECT_TRUE(_log.Contains("OnApplicationPause: True"));
    EXPECT_TRUE(_log.Contains("MallowAnalytics -> ApplicationPaused"));
    ASSERT_TRUE(Received(2));
    const std::string pausedAt = _server.Paths()[1];
    EXPECT_TRUE(pausedAt.ends_with("/4/0")) << pausedAt;

    GetEngine().StepSeconds(3);
    engine::Application::SetPaused(false);
    GetEngine().Step();  // resume at about 7 s: a new session, nothing sent
    EXPECT_TRUE(_log.Contains("MallowAnalytics -> ApplicationResumed"));
    EXPECT_EQ(_server.Paths().size(), 2u);
    GetEngine().StepSeconds(3.1);  // the routine's ping at about 10 s
    ASSERT_TRUE(Received(3));
    EXPECT_EQ(_server.Paths()[2], Ping(10, 2));  // 10.02 s minus the resume at 7.08 s
}

TEST_F(MallowTest, FocusChangesActAsPauseAndResumeEachOnItsOwn) {
    Boot(_server.Root());
    GetEngine().StepSeconds(2);
    engine::Application::SetFocused(false);
    engine::Application::SetPaused(true);
    GetEngine().Step();
    EXPECT_TRUE(_log.Contains("OnApplicationFocus: False"));
    ASSERT_TRUE(Received(3));  // the zero session, then the current session twice
    EXPECT_EQ(Count("MallowAnalytics -> ApplicationPaused"), 2u);

    engine::Application::SetPaused(false);
    engine::Application::SetFocused(true);
    GetEngine().Step();
    EXPECT_EQ(Count("MallowAnalytics -> ApplicationResumed"), 2u);
    EXPECT_EQ(_server.Paths().size(), 3u);
}

TEST_F(MallowTest, LevelNoticesStampTheCurrentSessionOnly) {
    Boot(_server.Root());
    GetEngine().Step();
    ASSERT_TRUE(Received(1));  // requests in flight together may arrive in any order
    MallowAnalytics::SetLevel(3);
    MallowAnalytics::CustomEvent("Level", "9");  // names compare case-sensitively
    EXPECT_EQ(Client().Level(), "3");
    GetEngine().StepSeconds(10.1);
    ASSERT_TRUE(Received(2));
    EXPECT_EQ(_server.Paths()[1], Ping(10, 10, "3"));

    engine::Application::SetPaused(true);
    GetEngine().Step();
    engine::Application::SetPaused(false);
    GetEngine().Step();
    ASSERT_TRUE(Received(3));
    EXPECT_TRUE(_server.Paths()[2].ends_with("/3"));
    GetEngine().StepSeconds(10);
    ASSERT_TRUE(Received(4));
    EXPECT_TRUE(_server.Paths()[3].ends_with("/0")) << _server.Paths()[3];  // a resumed session reads "0"
    EXPECT_EQ(Client().Level(), "3");  // remembered for the next client start-up
}

TEST_F(MallowTest, ASecondBehaviourInALaterSceneLeavesTheFirstUntouched) {
    MallowBehaviour& first = Boot(_server.Root());
    GetEngine().Step();
    EXPECT_EQ(first.GetGameObject().GetScene()->Name(), "DontDestroyOnLoad");
    engine::Scene& later = GetEngine().Scenes().CreateScene("Later");
    later.CreateObject("Copy").AddComponent<MallowBehaviour>();
    GetEngine().Step();
    EXPECT_EQ(later.Find("Copy"), nullptr);  // the copy removed its whole object
    EXPECT_EQ(MallowBehaviour::Instance(), &first);
    EXPECT_EQ(Count("Initializing Mallow"), 1u);
    GetEngine().StepSeconds(10);
    ASSERT_TRUE(Received(2));
    engine::Application::SetPaused(true);
    GetEngine().Step();
    ASSERT_TRUE(Received(3));
    EXPECT_EQ(Count("OnApplicationPause: True"), 1u);
    EXPECT_EQ(_server.Paths().size(), 3u);
}

// Each failing ping logs one failure line, while frames go on; beside it at most the one warning
// that the service cannot be reached.
TEST_F(MallowTest, FailedPingsLogTheFailureAndNothingElse) {
    engine::testing::RefusingPort refusing;
    const struct {
        std::string url;
        int status;
        const char* error;
    } cases[] = {{_server.Root(), 404, ": HTTP/1.1 404 Not Found"},
                 {_server.Root(), 500, ": HTTP/1.1 500 Internal Server Error"},
                 {_server.Root(), 302, ": HTTP/1.1 302 Found"},
                 {refusing.Root(), 200, ": Failed to connect to 127.0.0.1 port"},
                 {_server.Root() + "hang/", 200, ": Operation timed out after"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " " + std::to_string(c.status));
        _server.SetDefaultStatus(c.status);
        _log.Clear();
        Boot(c.url);
        const std::string address = c.url + Ping(0, 0).substr(1);
        const std::uint64_t frames = GetEngine().GetTime().frameCount;
        ASSERT_TRUE(StepUntil([&] { return _log.ContainsAny("Failed to ping mallow"); }));
        EXPECT_TRUE(_log.Contains("Failed to ping mallow " + address + c.error)) << _log.Lines().back().text;
        // Delivered at the start of a later frame, never inside the call that sent it; a refused
        // connection may fail in time for the very next frame.
        EXPECT_GT(GetEngine().GetTime().frameCount, frames);
        for (const engine::LogLine& line : _log.Lines()) {
            EXPECT_TRUE(line.level == engine::LogLevel::Info ||
                        line.text.starts_with("analytics service not reachable"))
                << line.text;
            EXPECT_EQ(line.text.find("Pinged mallow event"), std::string::npos);
            EXPECT_EQ(line.text.find("do-not-log"), std::string::npos);
        }
        _engine.reset();
    }
}

// The console hears of an unreachable service once; the failure lines go on (in the log file) and
// a ping that gets through ends the quiet spell, so the next outage is reported again.
TEST_F(MallowTest, AnUnreachableServiceIsReportedOnceUntilItAnswersAgain) {
    const auto warnings = [&] {
        const auto lines = _log.Lines();
        return std::count_if(lines.begin(), lines.end(), [](const engine::LogLine& line) {
            return line.level == engine::LogLevel::Warning &&
                   line.text.starts_with("analytics service not reachable");
        });
    };
    engine::testing::RefusingPort refusing;
    Boot(_server.Root());  // a ping that gets through ends any outage an earlier test left behind
    ASSERT_TRUE(StepUntil([&] { return _log.Contains("Pinged mallow event"); }));
    _engine.reset();
    for (int outage = 0; outage < 2; ++outage) {
        _log.Clear();
        Boot(refusing.Root());
        ASSERT_TRUE(StepUntil([&] { return Count("Failed to ping mallow") >= 1; }));
        GetEngine().StepSeconds(20.5);
        ASSERT_TRUE(StepUntil([&] { return Count("Failed to ping mallow") >= 3; }));
        EXPECT_EQ(warnings(), 1) << "outage " << outage;
        _engine.reset();
        _log.Clear();
        Boot(_server.Root());
        ASSERT_TRUE(StepUntil([&] { return _log.Contains("analytics service reachable again"); }));
        _engine.reset();
    }
}

TEST_F(MallowTest, TheCommandLineCanMoveOrStopThePings) {
    WriteSettings("http://127.0.0.1:1/");  // a port nothing listens on
    StartEngine();
    engine::AnalyticsOptions::Get().urlOverride = _server.Root() + "override/";
    GetScene().CreateObject("Mallow").AddComponent<MallowBehaviour>();
    ASSERT_TRUE(Received(1));
    EXPECT_TRUE(_server.Paths()[0].starts_with("/override/event/knockabout-test/"));
    _engine.reset();
    _log.Clear();

    StartEngine();
    engine::AnalyticsOptions::Get().urlOverride = _server.Root();
    engine::AnalyticsOptions::Get().pingsEnabled = false;
    MallowBehaviour& idle = GetScene().CreateObject("Mallow").AddComponent<MallowBehaviour>();
    engine::Application::SetPaused(true);
    GetEngine().StepSeconds(21);
    EXPECT_EQ(MallowBehaviour::Instance(), &idle);
    EXPECT_TRUE(_log.Contains("Mallow session pings are off for this run"));
    EXPECT_FALSE(_log.ContainsAny("Sending ping to"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(_server.Paths().size(), 1u);
}

TEST_F(MallowTest, MissingSettingsAreReportedAndNothingIsSent) {
    StartEngine();
    GetScene().CreateObject("Mallow").AddComponent<MallowBehaviour>();
    GetEngine().StepSeconds(11);
    EXPECT_TRUE(_log.Contains("Mallow settings unavailable: ", engine::LogLevel::Error));
    EXPECT_FALSE(_log.ContainsAny("Sending ping to"));
    EXPECT_THROW(MallowAnalytics::Init(nullptr), engine::ArgumentNullError);
}

TEST(MallowSession, LengthIsWholeSecondsOfTheSessionAndZeroForTheZeroSession) {
    engine::Log::SetConsole(false);
    engine::Engine engine;
    engine::UtcTime now{std::chrono::seconds(StartUnixTime)};
    engine::UtcClock::SetSource([&] { return now; });
    Mallow::Events::MallowSession session("a/b");
    Mallow::Events::ZeroMallowSession zero("7");
    session.Start();
    zero.Start();
    now += std::chrono::milliseconds(75'900);
    session.Update();
    zero.Update();
    EXPECT_EQ(session.GenerateEventPath("R"), "R/" + std::to_string(StartUnixTime + 75) + "/75/a/b");
    EXPECT_EQ(zero.GenerateEventPath("R"), "R/" + std::to_string(StartUnixTime + 75) + "/0/7");
    engine::Log::SetConsole(true);
}

}  // namespace
