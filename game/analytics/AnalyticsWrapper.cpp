#include "game/analytics/AnalyticsWrapper.h"

#include <map>
#include <string>

#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/SocialSdk.h"

namespace {

using Parameters = std::map<std::string, std::string>;

constexpr const char* Currency = "Coins";

void SendSocial(const char* eventName, const Parameters& parameters) {
    engine::SocialSdk& social = engine::SocialSdk::Get();
    if (social.IsInitialized()) {
        social.LogAppEvent(eventName, std::nullopt, parameters);
    }
}

// `moment` names the content id's last part: level_{world}_{level}_{moment}.
void TrackLevel(int world, int level, const char* moment, const char* description,
                engine::ProgressionStatus status) {
    const std::string w = std::to_string(world);
    const std::string l = std::to_string(level);
    SendSocial("fb_mobile_level_achieved", {{"fb_content_id", "level_" + w + "_" + l + "_" + moment},
                                            {"fb_description", description},
                                            {"fb_success", "1"}});
    engine::AnalyticsSdk::Get().AddProgressionEvent(status, "world_" + w, "level_" + l);
}

void TrackCoins(int amount, const char* contentId, const char* description, engine::ResourceFlowType flow,
                const char* itemType, const char* itemId) {
    SendSocial("fb_mobile_purchase", {{"fb_content_id", contentId},
                                      {"fb_description", description},
                                      {"fb_currency", Currency},
                                      {"fb_num_items", std::to_string(amount)}});
    engine::AnalyticsSdk::Get().AddResourceEvent(flow, Currency, static_cast<float>(amount), itemType,
                                                 itemId);
}

}  // namespace

std::pair<int, int> AnalyticsWrapper::GetWorldAndLevel(int levelLoaderIndex) {
    return {levelLoaderIndex / 5 + 1, levelLoaderIndex % 5 + 1};
}

void AnalyticsWrapper::TrackLevelStarted(int levelLoaderIndex) {
    const auto [world, level] = GetWorldAndLevel(levelLoaderIndex);
    TrackLevelStarted(world, level);
}

void AnalyticsWrapper::TrackLevelCompleted(int levelLoaderIndex) {
    const auto [world, level] = GetWorldAndLevel(levelLoaderIndex);
    TrackLevelCompleted(world, level);
}

void AnalyticsWrapper::TrackLevelFailed(int levelLoaderIndex) {
    const auto [world, level] = GetWorldAndLevel(levelLoaderIndex);
    TrackLevelFailed(world, level);
}

void AnalyticsWrapper::TrackLevelStarted(int worldIndex, int levelIndex) {
    TrackLevel(worldIndex, levelIndex, "start", "Level started!", engine::ProgressionStatus::Start);
}

void AnalyticsWrapper::TrackLevelCompleted(int worldIndex, int levelIndex) {
    TrackLevel(worldIndex, levelIndex, "complete", "Level completed!", engine::ProgressionStatus::Complete);
}

void AnalyticsWrapper::TrackLevelFailed(int worldIndex, int levelIndex) {
    TrackLevel(worldIndex, levelIndex, "fail", "Level failed!", engine::ProgressionStatus::Fail);
}

void AnalyticsWrapper::TrackIncome(int amount) {
    TrackCoins(amount, "coins_income", "Coins added!", engine::ResourceFlowType::Source, "EndLevelReward",
               "Reward");
}

void AnalyticsWrapper::TrackSpending(int amount) {
    TrackCoins(amount, "coins_spending", "Coins spended!", engine::ResourceFlowType::Sink, "InGameShop",
               "Character");
}
