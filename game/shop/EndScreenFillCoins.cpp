/*
 * Banks the level reward, then plays a count-up of it. Awake stores the coins through PayReward;
 * Start finds the label, listens for a level change and starts the routine, which raises
 * _currentCoins frame by frame to _reward and ends in FinishCount. The animation only reads
 * _reward, so cutting it short changes the label and not the stored balance.
 */
#include "game/shop/EndScreenFillCoins.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/analytics/AnalyticsWrapper.h"
#include "game/frame/LevelLoader.h"
#include "game/shop/Coins.h"
#include "game/sound/GameSounds.h"

int EndScreenFillCoins::AddCoins(int balance, int reward) {
    // The 64-bit sum stays exact until the clamp: 2147483600 + 100 gives 2147483700, which is
    // returned as 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(balance) + reward;
    return static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

int EndScreenFillCoins::WholeCoins(float count) {
    if (std::isnan(count)) {
        return 0;
    }
    // INT_MAX has no exact float form, so the limits are compared as doubles; infinities are
    // clamped too, before a cast that would be undefined for them.
    const double whole = std::trunc(static_cast<double>(count));
    return whole >= INT_MAX ? INT_MAX : whole <= INT_MIN ? INT_MIN : static_cast<int>(whole);
}

void EndScreenFillCoins::Awake() {
    PayReward();
}

void EndScreenFillCoins::Start() {
    _coinText = engine::Ref<engine::Text>(GetComponentInChildren<engine::Text>());
    if (LevelLoader* loader = LevelLoader::Instance()) {
        loader->LevelLoading.Add(this, &EndScreenFillCoins::OnLevelLoading);
        _subscribed = true;
    }
    StartRoutine(StartFilling());
}

void EndScreenFillCoins::OnDestroy() {
    Unsubscribe();
}

void EndScreenFillCoins::PayReward() {
    // Banked before the count-up: the label only animates what is already stored.
    _reward = std::max(_coinsPerLevel, 0);
    AnalyticsWrapper::TrackIncome(_reward);
    // Whole-coin arithmetic: a float sum would drop coins once the balance passes 2^24.
    engine::Prefs::SetInt(Coins::PlayerCoinsPref, AddCoins(Coins::StoredBalance(), _reward));
    _paid = true;
}

engine::Routine EndScreenFillCoins::StartFilling() {
    if (_reward > 0 && _speedFillingCoinsPerSecond <= 0) {
        ShowCount(static_cast<float>(_reward));  // nothing to animate
    }
    // A speed of zero or less must skip the loop, which could otherwise never reach the reward.
    while (_speedFillingCoinsPerSecond > 0 && _currentCoins < static_cast<float>(_reward)) {
        // Crossing several multiples in one frame still gives one tick: from 4 to 11 coins the
        // quotient goes from 0 to 2.
        const int before = WholeCoins(_currentCoins) / CoinsPerTick;
        ShowCount(_currentCoins + _speedFillingCoinsPerSecond * engine::Time::DeltaTime());
        // A tick every CoinsPerTick coins: one per frame would be a buzz.
        if (WholeCoins(_currentCoins) / CoinsPerTick > before) {
            Rework::GameSounds::Play(Rework::SoundCue::CoinTick, 0.7f);
        }
        co_await engine::EndOfFrame();
    }
    FinishCount();
}

void EndScreenFillCoins::FinishCount() {
    _countFinished = true;
    Unsubscribe();
    if (_shownWhenCounted) {
        _shownWhenCounted->SetActive(true);
    }
}

void EndScreenFillCoins::ShowCount(float count) {
    // The cap removes the last frame's overshoot, so the label ends on the exact reward and the
    // loop condition turns false.
    _currentCoins = std::min(count, static_cast<float>(_reward));
    if (_coinText) {
        _coinText->SetText("+ " + std::to_string(WholeCoins(_currentCoins)));
    }
}

void EndScreenFillCoins::OnLevelLoading() {
    if (!_countFinished && _reward > 0) {
        // This also raises _currentCoins to the reward, so the routine leaves its loop if it
        // resumes.
        ShowCount(static_cast<float>(_reward));
    }
    if (_shownWhenCounted) {
        _shownWhenCounted->SetActive(true);
    }
}

void EndScreenFillCoins::Unsubscribe() {
    if (!_subscribed) {
        return;
    }
    // Cleared first, so the call from OnDestroy does nothing after FinishCount has already
    // unsubscribed.
    _subscribed = false;
    if (LevelLoader* loader = LevelLoader::Instance()) {
        loader->LevelLoading.Remove(this, &EndScreenFillCoins::OnLevelLoading);
    }
}
