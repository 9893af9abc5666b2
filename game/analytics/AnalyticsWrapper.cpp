/*
 * Turns level and coin events into one call to each analytics SDK. Level calls given a list
 * position are first converted to world and level, then meet the direct overloads in TrackLevel;
 * coin calls go through TrackCoins. A level start also builds that level's complete and fail
 * events into one shared slot, which the matching end call later empties. An end call without a
 * matching start still works, since the event is then built on the spot.
 */
#include "game/analytics/AnalyticsWrapper.h"

#include <map>
#include <optional>
#include <string>

#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/SocialSdk.h"

namespace {

using Parameters = std::map<std::string, std::string>;

constexpr const char* Currency = "Coins";

// An event raised before the social SDK is initialised is dropped, not queued for later.
void SendSocial(const char* eventName, const Parameters& parameters) {
    engine::SocialSdk& social = engine::SocialSdk::Get();
    if (social.IsInitialized()) {
        social.LogAppEvent(eventName, std::nullopt, parameters);
    }
}

constexpr const char* LevelAchieved = "fb_mobile_level_achieved";

// `moment` names the content id's last part: level_{world}_{level}_{moment}.
engine::SocialEvent LevelEvent(int world, int level, const char* moment, const char* description) {
    // World 2, level 3 and "complete" give the content id "level_2_3_complete". The event name is
    // the same for start, complete and fail, so the id's last part and the description tell them
    // apart.
    return {LevelAchieved,
            std::nullopt,
            {{"fb_content_id", "level_" + std::to_string(world) + "_" + std::to_string(level) + "_" + moment},
             {"fb_description", description},
             {"fb_success", "1"}}};
}

// Shared by Prepare and the end calls, so an event made ahead has the same text as one built on
// the spot.
constexpr const char* CompleteMoment = "complete";
constexpr const char* CompleteText = "Level completed!";
constexpr const char* FailMoment = "fail";
constexpr const char* FailText = "Level failed!";

/// The end events of the level that started last, made at its start; each is sent once.
struct EndEvents {
    // Worlds and levels count from 1 for valid list positions, so 0 matches no real level before
    // the first start.
    int world = 0;
    int level = 0;
    std::optional<engine::SocialEvent> complete;
    std::optional<engine::SocialEvent> fail;
};
// One slot serves the whole process and has no lock, so start and end calls belong on the same
// thread.
EndEvents& Prepared() {
    static EndEvents events;
    return events;
}

// Overwrites whatever the previous level left unsent. It runs even while the social SDK is not
// initialised, so the events are ready if the SDK comes up during the level.
void Prepare(int world, int level) {
    EndEvents& events = Prepared();
    events.world = world;
    events.level = level;
    events.complete = LevelEvent(world, level, CompleteMoment, CompleteText);
    events.fail = LevelEvent(world, level, FailMoment, FailText);
}

void TrackLevel(int world, int level, const char* moment, const char* description,
                engine::ProgressionStatus status) {
    engine::SocialSdk& social = engine::SocialSdk::Get();
    if (social.IsInitialized()) {
        EndEvents& prepared = Prepared();
        std::optional<engine::SocialEvent>* made = nullptr;
        // Only an end of the level that started last may use the slot; a Start status leaves the
        // pointer null and takes the building path below.
        if (prepared.world == world && prepared.level == level) {
            made = status == engine::ProgressionStatus::Complete ? &prepared.complete
                   : status == engine::ProgressionStatus::Fail   ? &prepared.fail
                                                                 : nullptr;
        }
        if (made != nullptr && made->has_value()) {
            social.LogAppEvent(std::move(**made));
            // Moving out of an optional leaves it engaged, so without this reset a second end call
            // would send the emptied event. After it, a repeat builds a fresh one.
            made->reset();
        } else {
            social.LogAppEvent(LevelEvent(world, level, moment, description));
        }
    }
    // Short enough to stay in the strings themselves.
    engine::AnalyticsSdk::Get().AddProgressionEvent(status, "world_" + std::to_string(world),
                                                    "level_" + std::to_string(level));
}

void TrackCoins(int amount, const char* contentId, const char* description, engine::ResourceFlowType flow,
                const char* itemType, const char* itemId) {
    // contentId and description go only to this SDK; flow, itemType and itemId only to the other.
    // The amount is passed unsigned by direction: earning and spending 50 both send 50, and Source
    // or Sink tells them apart.
    SendSocial("fb_mobile_purchase", {{"fb_content_id", contentId},
                                      {"fb_description", description},
                                      {"fb_currency", Currency},
                                      {"fb_num_items", std::to_string(amount)}});
    engine::AnalyticsSdk::Get().AddResourceEvent(flow, Currency, static_cast<float>(amount), itemType,
                                                 itemId);
}

}  // namespace

// Five levels make a world: position 4 gives (1, 5), 5 gives (2, 1) and 7 gives (2, 3). Positions
// must not be negative, as -1 would give level 0.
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
    Prepare(worldIndex, levelIndex);
    TrackLevel(worldIndex, levelIndex, "start", "Level started!", engine::ProgressionStatus::Start);
}

void AnalyticsWrapper::TrackLevelCompleted(int worldIndex, int levelIndex) {
    TrackLevel(worldIndex, levelIndex, CompleteMoment, CompleteText, engine::ProgressionStatus::Complete);
}

void AnalyticsWrapper::TrackLevelFailed(int worldIndex, int levelIndex) {
    TrackLevel(worldIndex, levelIndex, FailMoment, FailText, engine::ProgressionStatus::Fail);
}

void AnalyticsWrapper::TrackIncome(int amount) {
    TrackCoins(amount, "coins_income", "Coins added!", engine::ResourceFlowType::Source, "EndLevelReward",
               "Reward");
}

void AnalyticsWrapper::TrackSpending(int amount) {
    TrackCoins(amount, "coins_spending", "Coins spended!", engine::ResourceFlowType::Sink, "InGameShop",
               "Character");
}
