/*
 * Checks which events AnalyticsWrapper's static calls leave in the two SDKs, and how
 * SocialSdkSetup starts the social SDK and logs its answers. The setup components are added to a
 * scene object, frames are stepped, and the tests then read the event lists that the SDK
 * singletons record. The game analytics SDK takes events as soon as its setup is added, while the
 * social SDK needs one more frame, so most tests go through BringUp first. Result handlers are
 * called directly through SocialSdkSetupAccess and judged by the captured log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/SocialSdk.h"
#include "game/analytics/AnalyticsWrapper.h"
#include "tests/game/analytics/AnalyticsFixture.h"

// Reaches the result handlers that the SDK would call.
struct SocialSdkSetupAccess {
    static void Auth(SocialSdkSetup& s, const engine::LoginResult& r) { s.AuthCallback(r); }
    static void LoginStatus(SocialSdkSetup& s, const engine::LoginStatusResult& r) {
        s.LoginStatusCallback(r);
    }
    static void Share(SocialSdkSetup& s, const engine::ShareResult& r) { s.ShareCallback(r); }
};

namespace {

using engine::ProgressionStatus;
using engine::ResourceFlowType;
using Parameters = std::map<std::string, std::string>;

class AnalyticsEventsTest : public analytics_testing::AnalyticsFixture {
protected:
    // Every test body starts with a running engine and an empty boot scene. WriteSettings is not
    // called, so the content folder has no "Settings" asset.
    AnalyticsEventsTest() { StartEngine(); }

    // Both SDKs up, as the boot scene brings them.
    void BringUp() {
        auto& object = GetScene().CreateObject("Analytics");
        object.AddComponent<AnalyticsSetup>();
        _setup = &object.AddComponent<SocialSdkSetup>();
        object.AddComponent<AnalyticsSdkSetup>();
        // The social SDK finishes its start in the frame after its setup is added, so without this
        // step the check below would fail. A failed ASSERT returns from BringUp alone, not from
        // the test that called it.
        GetEngine().Step();
        ASSERT_TRUE(Social().IsInitialized());
    }
    static engine::SocialSdk& Social() { return engine::SocialSdk::Get(); }
    static engine::AnalyticsSdk& Game() { return engine::AnalyticsSdk::Get(); }

    // Null until BringUp sets it. The component belongs to the current engine's scene, so the
    // pointer must not be used after `_engine.reset()`.
    SocialSdkSetup* _setup = nullptr;
};

// Positions count from 0 and names from 1, with five levels to a world: position 12 is 2 full
// worlds and 2 levels further, so world 3, level 3. Positions 4 and 5 test both sides of a world's
// edge.
TEST_F(AnalyticsEventsTest, LevelEventsMapListPositionsToWorldAndLevel) {
    BringUp();
    const struct {
        int position;
        const char* world;
        const char* level;
        const char* id;
    } cases[] = {{0, "world_1", "level_1", "1_1"},
                 {4, "world_1", "level_5", "1_5"},
                 {5, "world_2", "level_1", "2_1"},
                 {12, "world_3", "level_3", "3_3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // Events pile up over the cases, and the social list already holds the app activation, so
        // new events are found by their offset from these starting sizes.
        const std::size_t social = Social().Events().size();
        const std::size_t game = Game().ProgressionEvents().size();
        AnalyticsWrapper::TrackLevelStarted(c.position);
        AnalyticsWrapper::TrackLevelCompleted(c.position);
        AnalyticsWrapper::TrackLevelFailed(c.position);
        ASSERT_EQ(Social().Events().size(), social + 3);
        ASSERT_EQ(Game().ProgressionEvents().size(), game + 3);
        const struct {
            const char* moment;
            const char* description;
            ProgressionStatus status;
        } kinds[] = {{"start", "Level started!", ProgressionStatus::Start},
                     {"complete", "Level completed!", ProgressionStatus::Complete},
                     {"fail", "Level failed!", ProgressionStatus::Fail}};
        // `k` indexes both the recorded events and `kinds`, so the rows must stay in the order of
        // the three Track calls above. Position 4 with k = 0 gives the content id
        // "level_1_5_start".
        for (std::size_t k = 0; k < 3; ++k) {
            const engine::SocialEvent& event = Social().Events()[social + k];
            EXPECT_EQ(event.name, "fb_mobile_level_achieved");
            EXPECT_FALSE(event.valueToSum.has_value());
            EXPECT_EQ(event.parameters,
                      (Parameters{{"fb_content_id", std::string("level_") + c.id + "_" + kinds[k].moment},
                                  {"fb_description", kinds[k].description},
                                  {"fb_success", "1"}}));
            const engine::ProgressionEvent& progression = Game().ProgressionEvents()[game + k];
            EXPECT_EQ(progression.status, kinds[k].status);
            EXPECT_EQ(progression.progression01, c.world);
            EXPECT_EQ(progression.progression02, c.level);
        }
    }
}

// One amount is recorded in two forms, as text in the social event's parameters and as a float in
// the resource event. The zero row shows that an income of 0 is still sent.
TEST_F(AnalyticsEventsTest, CoinEventsCarryAmountsAndItems) {
    BringUp();
    const struct {
        void (*track)(int);
        int amount;
        const char* id;
        const char* description;
        ResourceFlowType flow;
        const char* itemType;
        const char* itemId;
    } cases[] = {{AnalyticsWrapper::TrackIncome, 250, "coins_income", "Coins added!",
                  ResourceFlowType::Source, "EndLevelReward", "Reward"},
                 {AnalyticsWrapper::TrackIncome, 0, "coins_income", "Coins added!", ResourceFlowType::Source,
                  "EndLevelReward", "Reward"},
                 {AnalyticsWrapper::TrackSpending, 1500, "coins_spending", "Coins spended!",
                  ResourceFlowType::Sink, "InGameShop", "Character"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + std::to_string(c.amount));
        c.track(c.amount);
        const engine::SocialEvent& event = Social().Events().back();
        EXPECT_EQ(event.name, "fb_mobile_purchase");
        EXPECT_FALSE(event.valueToSum.has_value());
        EXPECT_EQ(event.parameters, (Parameters{{"fb_content_id", c.id},
                                                {"fb_description", c.description},
                                                {"fb_currency", "Coins"},
                                                {"fb_num_items", std::to_string(c.amount)}}));
        const engine::ResourceEvent& resource = Game().ResourceEvents().back();
        EXPECT_EQ(resource.flowType, c.flow);
        EXPECT_EQ(resource.currency, "Coins");
        EXPECT_EQ(resource.amount, static_cast<float>(c.amount));
        EXPECT_EQ(resource.itemType, c.itemType);
        EXPECT_EQ(resource.itemId, c.itemId);
    }
    // The loop looks only at the last event, so this total is what shows that each call added
    // exactly one.
    EXPECT_EQ(Game().ResourceEvents().size(), 3u);
}

TEST_F(AnalyticsEventsTest, BeforeTheSocialSdkIsUpOnlyGameAnalyticsEventsGoOut) {
    auto& object = GetScene().CreateObject("Analytics");
    object.AddComponent<SocialSdkSetup>();
    // This SDK is ready without a step, which is why both of its counts below are already 1 in the
    // same frame.
    object.AddComponent<AnalyticsSdkSetup>();
    AnalyticsWrapper::TrackLevelStarted(0);  // same frame: the social SDK finishes a frame later
    AnalyticsWrapper::TrackIncome(10);
    EXPECT_FALSE(Social().IsInitialized());
    EXPECT_EQ(Game().ProgressionEvents().size(), 1u);
    EXPECT_EQ(Game().ResourceEvents().size(), 1u);
    EXPECT_FALSE(_log.ContainsAny("dropped"));  // skipped silently, not sent and refused

    GetEngine().Step();
    // The two calls made before the SDK was up are not held back and sent later.
    ASSERT_EQ(Social().Events().size(), 1u);  // the app activation only
    EXPECT_EQ(Social().Events()[0].name, engine::SocialSdk::ActivateAppEvent);
    // The same wrapper reaches the social SDK once it is up, which adds one event to the
    // activation.
    AnalyticsWrapper::TrackLevelFailed(0);
    EXPECT_EQ(Social().Events().size(), 2u);
}

TEST_F(AnalyticsEventsTest, SocialSetupActivatesAtOnceWhenTheSdkIsUpAndReportsAFailedStart) {
    BringUp();
    GetScene().CreateObject("Again").AddComponent<SocialSdkSetup>();
    EXPECT_EQ(Social().Events().size(), 2u);  // a second activation, at once
    // The old engine is removed before the next one starts. The social SDK's event list does not
    // carry over, so it can be expected empty at the end.
    _engine.reset();

    StartEngine();
    // Has to be set before the component is added, since the setup then starts the SDK.
    Social().SetInitFails(true);
    GetScene().CreateObject("Analytics").AddComponent<SocialSdkSetup>();
    GetEngine().StepFrames(2);
    EXPECT_TRUE(_log.Contains("Failed to initialize the social SDK"));
    EXPECT_TRUE(Social().Events().empty());
}

TEST_F(AnalyticsEventsTest, TheSdkScreenStopsGameTimeWhileItCoversTheGame) {
    BringUp();
    Social().SetGameShown(false);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    const double gameTime = GetEngine().GetTime().gameTime;
    // Frames still run during this second, but at time scale 0 they add nothing to game time, so
    // the exact comparison of doubles holds.
    GetEngine().StepSeconds(1);
    EXPECT_EQ(GetEngine().GetTime().gameTime, gameTime);
    Social().SetGameShown(true);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

// Each row pairs a handler call with the complete list of log lines it must produce. The lambdas
// run in the loop below, not while the table is built.
TEST_F(AnalyticsEventsTest, ResultHandlersLogWhatTheAnswerSays) {
    BringUp();
    const struct {
        std::function<void()> call;
        std::vector<std::string> lines;
    } cases[] = {
        {[&] { SocialSdkSetupAccess::Auth(*_setup, {}); }, {"User cancelled login"}},
        {[&] {
             // The same empty login result as in the first row now counts as a login, because the
             // handler goes by the current access token. It logs the user id, then each
             // permission. The token is cleared afterwards so that it does not outlast this row.
             Social().SetCurrentAccessToken(engine::AccessToken{"user-7", {"public_profile", "email"}});
             SocialSdkSetupAccess::Auth(*_setup, {});
             Social().SetCurrentAccessToken(std::nullopt);
         },
         {"user-7", "public_profile", "email"}},
        {[&] {
             // Error text wins over the flag that is also set; the next row has the flag alone and
             // gets the general failure line.
             SocialSdkSetupAccess::LoginStatus(*_setup, {"no network", true, {}});
         },
         {"Error: no network"}},
        {[&] {
             SocialSdkSetupAccess::LoginStatus(*_setup, {"", true, {}});
         },
         {"Failure: Access Token could not be retrieved"}},
        {[&] {
             SocialSdkSetupAccess::LoginStatus(*_setup, {"", false, {"user-9", {}}});
         },
         {"Success: user-9"}},
        {[&] {
             // The flag alone makes this an error, even with empty error text and a post id
             // present. In the next row the text alone is enough.
             SocialSdkSetupAccess::Share(*_setup, {"", true, "p"});
         },
         {"ShareLink Error: "}},
        {[&] {
             SocialSdkSetupAccess::Share(*_setup, {"denied", false, ""});
         },
         {"ShareLink Error: denied"}},
        {[&] {
             SocialSdkSetupAccess::Share(*_setup, {"", false, ""});
         },
         {"ShareLink success!"}},
        {[&] {
             // A post id is logged by itself in place of the success line.
             SocialSdkSetupAccess::Share(*_setup, {"", false, "post-42"});
         },
         {"post-42"}},
    };
    for (const auto& c : cases) {
        _log.Clear();
        c.call();
        std::vector<std::string> lines;
        for (const engine::LogLine& line : _log.Lines()) {
            lines.push_back(line.text);
        }
        // Comparing whole lists makes an extra, missing or reordered line fail, which a search for
        // single lines would miss.
        EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace
