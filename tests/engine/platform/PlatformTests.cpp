/*
 * Tests the engine's platform services: pause and focus notices, the device id, the UTC clock, the
 * JSON lines writer and the social and analytics SDK classes. Most tests run on an engine fixture
 * with the platform installed and step frames to let queued work happen. The device id tests build
 * engines themselves, one after another on the same folder, to see what survives a restart. The
 * SDK tests compare the events held in memory with the lines read back from disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SocialSdk.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/UtcClock.h"
#include "engine/platform/detail/JsonLines.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// Shared by all listeners so that the order across objects can be checked. It outlives a single
// test, so PlatformTest clears it.
std::vector<std::string> noticed;

// Records every pause and focus notice as "name:Pause=1" / "name:Focus=0".
class Listener : public engine::Component {
public:
    void Update() override { noticed.push_back(Name() + ":Update"); }
    void OnApplicationPause(bool paused) override {
        noticed.push_back(Name() + ":Pause=" + (paused ? "1" : "0"));
    }
    void OnApplicationFocus(bool focused) override {
        noticed.push_back(Name() + ":Focus=" + (focused ? "1" : "0"));
        // Throws after recording, so the notice still shows up in the expected list.
        if (throws) {
            throw std::runtime_error("focus broke");
        }
    }
    bool throws = false;
};

class PlatformTest : public engine::testing::EngineFixture {
protected:
    PlatformTest() {
        engine::InstallPlatform(GetEngine());
        noticed.clear();
    }
};

TEST_F(PlatformTest, PauseAndFocusReachEveryLiveComponentInOrderNextFrame) {
    auto& a = CreateObject("a");
    a.AddComponent<Listener>();
    auto& child = CreateObject("child", &a);
    // This listener breaks on focus, to show that one failing component stops neither the others
    // nor its own later notices.
    child.AddComponent<Listener>().throws = true;
    CreateObject("off").AddComponent<Listener>();
    GetScene().Find("off")->SetActive(false);
    auto& disabled = CreateObject("disabled");
    disabled.AddComponent<Listener>().SetEnabled(false);
    auto& kept = CreateObject("kept");
    kept.AddComponent<Listener>();
    GetEngine().Scenes().DontDestroyOnLoad(kept);  // the surviving scene comes first
    StepFrames(1);
    // Drops the Update entries of the frame just run, leaving only what the notices cause.
    noticed.clear();

    engine::Application::SetFocused(false);
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(true);  // no change: ignored
    // The state changes at once but delivery waits for the next frame, so components are not
    // called from inside the setter.
    EXPECT_TRUE(noticed.empty());
    EXPECT_TRUE(engine::Application::IsPaused());
    EXPECT_TRUE(engine::Application::HasPendingNotices());
    StepFrames(1);
    EXPECT_FALSE(engine::Application::HasPendingNotices());

    // Changes arrive in the order they were made, each going to all live listeners before the
    // next, and all of them before Update. The inactive and the disabled objects do not appear.
    const std::vector<std::string> expected = {"kept:Focus=0", "a:Focus=0", "child:Focus=0",
                                               "kept:Pause=1", "a:Pause=1", "child:Pause=1",
                                               "kept:Update",  "a:Update",  "child:Update"};
    EXPECT_EQ(noticed, expected);
    EXPECT_TRUE(Logged().Contains("a/child/", engine::LogLevel::Error));
    EXPECT_TRUE(Logged().Contains(".OnApplicationFocus: focus broke", engine::LogLevel::Error));
}

TEST_F(PlatformTest, DeviceIdIsARandomUuid) {
    const std::string& id = engine::SystemInfo::DeviceUniqueIdentifier();
    EXPECT_TRUE(engine::DeviceIdService::IsUuid(id)) << id;
    // In the 8-4-4-4-12 layout the third group starts at index 8 + 1 + 4 + 1 = 14, and its first
    // digit is the UUID version; 4 means random.
    EXPECT_EQ(id[14], '4');
    EXPECT_EQ(&engine::SystemInfo::DeviceUniqueIdentifier(), &id);  // one per engine
    EXPECT_NE(engine::DeviceIdService::NewUuid(), engine::DeviceIdService::NewUuid());
    // The third and fourth strings have the full 36 characters but no hyphens or misplaced ones,
    // so checking the length is not enough. The last lacks the first hyphen.
    for (const char* bad : {"", "not-a-uuid", "0123456789abcdef0123456789abcdef0123",
                            "0123456-89ab-4def-8123-456789abcdef0", "0123456789AB-4def-8123-456789abcdef"}) {
        EXPECT_FALSE(engine::DeviceIdService::IsUuid(bad)) << bad;
    }
}

TEST(DeviceId, IsKeptInTheDataFolder) {
    // The console switch is global to the process, so it is turned back on at the end.
    engine::Log::SetConsole(false);
    engine::testing::TempDir data;
    engine::EngineConfig config;
    config.dataDir = data.Path().string();
    std::string first;
    {
        engine::Engine engine(config);
        first = engine::SystemInfo::DeviceUniqueIdentifier();
    }
    {
        engine::Engine engine(config);
        EXPECT_EQ(engine::SystemInfo::DeviceUniqueIdentifier(), first);
    }
    // The temporary stream closes at the end of the statement, so the next engine reads the
    // complete file.
    std::ofstream(data.File("device-id")) << "garbage\n";
    {
        // Created before the engine, so that messages logged during its start are captured too.
        engine::LogCapture log;
        engine::Engine engine(config);
        const std::string replaced = engine::SystemInfo::DeviceUniqueIdentifier();
        EXPECT_TRUE(engine::DeviceIdService::IsUuid(replaced));
        EXPECT_NE(replaced, first);
        EXPECT_TRUE(log.Contains("is not valid; a new id replaces it", engine::LogLevel::Warning));
        // The next engine must return this id, which proves that the replacement was written back
        // over the garbage.
        first = replaced;
    }
    {
        engine::Engine engine(config);
        EXPECT_EQ(engine::SystemInfo::DeviceUniqueIdentifier(), first);
    }
    std::string upper = first;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    std::ofstream(data.File("device-id")) << upper << "\n";
    {
        engine::LogCapture log;
        engine::Engine engine(config);
        // The id is handed out in lower case whatever case the file uses, so comparing ids as
        // strings keeps working.
        EXPECT_EQ(engine::SystemInfo::DeviceUniqueIdentifier(), first) << "the same id in upper case";
        EXPECT_TRUE(log.Lines().empty());
    }
    std::ifstream written(data.File("device-id"));
    std::string kept;
    std::getline(written, kept);
    EXPECT_EQ(kept, upper) << "the file is left as it was";
    engine::Log::SetConsole(true);
}

TEST(DeviceId, AnUnwritableFolderStillGivesAnId) {
    engine::Log::SetConsole(false);
    engine::testing::TempDir data;
    engine::EngineConfig config;
    // Neither of the last two folders exists, so the id file cannot be created and the id lives in
    // memory alone.
    config.dataDir = (data.Path() / "missing" / "deeper").string();
    engine::LogCapture log;
    engine::Engine engine(config);
    EXPECT_TRUE(engine::DeviceIdService::IsUuid(engine::SystemInfo::DeviceUniqueIdentifier()));
    EXPECT_TRUE(log.Contains("cannot write the device id", engine::LogLevel::Warning));
    engine::Log::SetConsole(true);
}

TEST_F(PlatformTest, UtcClockCanFollowRealTimeAtTimeScaleZero) {
    // Starts 1.9 s after midnight, so whole seconds must end in 1: rounding would give 2.
    const engine::UtcTime start = std::chrono::sys_days{std::chrono::year{2026} / 1 / 2} + 1900ms;
    engine::UtcClock::SetSource(engine::UtcClock::FollowingRealTime(start));
    EXPECT_EQ(engine::UtcClock::UnixSeconds(), 1767312001);  // fractions dropped
    // Scaled time stands still from here, while the clock must still advance by the 75 stepped
    // seconds.
    engine::Time::SetTimeScale(0);
    StepSeconds(75);
    EXPECT_EQ(engine::UtcClock::UnixSeconds(), 1767312001 + 75);
    // A null source brings the system clock back. The 5 s margin allows for the time between the
    // two readings.
    engine::UtcClock::SetSource(nullptr);
    EXPECT_LT(std::chrono::abs(engine::UtcClock::Now() - std::chrono::system_clock::now()), 5s);
}

// A line that is not valid JSON throws and fails the calling test. A missing file gives an empty
// list, which callers catch by checking the size.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

// The data folder outlives the engine that writes into it.
struct DataFolder {
    engine::testing::TempDir _data;
    engine::EngineConfig Config() const {
        engine::EngineConfig config;
        config.dataDir = _data.Path().string();
        return config;
    }
};

// Bases are built in the order listed, so the folder exists when Config() is evaluated for
// EngineFixture. Swapping them would read _data before its construction.
class SdkFileTest : protected DataFolder, public engine::testing::EngineFixture {
protected:
    SdkFileTest() : EngineFixture(Config()) { engine::InstallPlatform(GetEngine()); }
};

// Floats are written in the fewest digits that read back as the same value, and stay floats.
TEST(JsonLines, FloatsAreShortestExactAndStayFloats) {
    engine::testing::TempDir data;
    engine::detail::JsonLines file(data.Path().string(), "floats.jsonl");
    const std::vector<std::pair<float, std::string>> cases = {
        {0.5f, "0.5"},
        {100.0f, "100.0"},
        {-3.0f, "-3.0"},
        {16777216.0f, "16777216.0"},
        {0x1p-20f, "9.5367431640625e-07"},
        {0x1p60f, "1.152921504606847e+18"},
        {0.1f, "0.10000000149011612"},
        {0.0f, "0.0"},
    };
    for (const auto& [value, written] : cases) {
        file.Begin();
        file.Field("v", value);
        file.End();
    }
    file.Begin();
    // JSON has no infinity, so null is expected in its place.
    file.Field("v", std::numeric_limits<float>::infinity());
    file.End();
    // The writer is still open here, so finished lines must already have reached the file.
    std::ifstream in(file.Path());
    std::string line;
    for (const auto& [value, written] : cases) {
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "{\"v\":" + written + "}") << value;
    }
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "{\"v\":null}");
}

TEST_F(SdkFileTest, SocialSdkInitialisesAFrameLaterAndDropsEarlierEvents) {
    auto& sdk = engine::SocialSdk::Get();
    std::vector<bool> initialisedInCallback;
    // Records the flag from inside the callback: the SDK must count as initialised before it calls
    // back, so that callers can log events there.
    sdk.Init([&] { initialisedInCallback.push_back(sdk.IsInitialized()); }, nullptr);
    sdk.LogAppEvent("early", std::nullopt, {{"k", "v"}});
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_TRUE(Logged().Contains("social SDK event 'early' dropped", engine::LogLevel::Warning));
    StepFrames(1);
    EXPECT_EQ(initialisedInCallback, std::vector<bool>{true});
    sdk.ActivateApp();
    sdk.LogAppEvent("fb_mobile_level_achieved", std::nullopt, {{"fb_success", "1"}});
    // Activating the app is an event of its own and comes first; the early one was dropped, not
    // queued.
    ASSERT_EQ(sdk.Events().size(), 2u);
    EXPECT_EQ(sdk.Events()[0].name, engine::SocialSdk::ActivateAppEvent);

    const auto lines = ReadLines(sdk.FilePath());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event"], "fb_mobile_level_achieved");
    // An absent value is written as an explicit null instead of leaving the key out.
    EXPECT_TRUE(lines[1]["valueToSum"].is_null());
    EXPECT_EQ(lines[1]["parameters"]["fb_success"], "1");
    EXPECT_EQ(sdk.FilePath(), (_data.Path() / "analytics" / "social.jsonl").string());
}

TEST_F(PlatformTest, SocialSdkInitCanFailAndReportsTheHiddenGame) {
    auto& sdk = engine::SocialSdk::Get();
    sdk.SetInitFails(true);
    std::vector<bool> shown;
    int completions = 0;
    sdk.Init([&] { ++completions; }, [&](bool isShown) { shown.push_back(isShown); });
    StepFrames(3);
    // The callback runs once even when initialisation fails, so callers have to check
    // IsInitialized rather than take the call as success.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_TRUE(sdk.FilePath().empty());
    sdk.SetGameShown(false);
    sdk.SetGameShown(true);
    // Visibility changes are reported at once, with no frame stepped in between.
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST_F(SdkFileTest, AnalyticsSdkAcceptsEventsOnceInitialised) {
    auto& sdk = engine::AnalyticsSdk::Get();
    sdk.AddProgressionEvent(engine::ProgressionStatus::Start, "world_1", "level_1");
    EXPECT_TRUE(sdk.ProgressionEvents().empty());
    EXPECT_TRUE(Logged().Contains("game-analytics progression event dropped", engine::LogLevel::Warning));
    sdk.Initialize();
    // Accepted without stepping a frame: this SDK is ready when Initialize returns, unlike the
    // social one.
    sdk.AddProgressionEvent(engine::ProgressionStatus::Fail, "world_2", "level_3");
    sdk.AddResourceEvent(engine::ResourceFlowType::Sink, "Coins", 150, "InGameShop", "Character");
    const auto lines = ReadLines(sdk.FilePath());
    // Both kinds of event share one file in call order, and the dropped event left no line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["status"], "Fail");
    EXPECT_EQ(lines[0]["progression02"], "level_3");
    EXPECT_EQ(lines[1]["flowType"], "Sink");
    EXPECT_EQ(lines[1]["amount"], 150.0);
    EXPECT_EQ(lines[1]["itemId"], "Character");
    ASSERT_EQ(sdk.ResourceEvents().size(), 1u);
    EXPECT_EQ(sdk.ResourceEvents()[0].amount, 150.0f);
}

}  // namespace
