#include "game/shop/EndScreenFillCoins.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/analytics/AnalyticsWrapper.h"
#include "game/shop/Coins.h"

int EndScreenFillCoins::AddCoins(int balance, int reward) {
    const std::int64_t sum = static_cast<std::int64_t>(balance) + reward;
    return static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

int EndScreenFillCoins::WholeCoins(float count) {
    if (std::isnan(count)) {
        return 0;
    }
    const double whole = std::trunc(static_cast<double>(count));
    return whole >= INT_MAX ? INT_MAX : whole <= INT_MIN ? INT_MIN : static_cast<int>(whole);
}

void EndScreenFillCoins::Start() {
    _coinText = engine::Ref<engine::Text>(GetComponentInChildren<engine::Text>());
    StartRoutine(StartFilling());
}

engine::Routine EndScreenFillCoins::StartFilling() {
    while (_currentCoins < static_cast<float>(_coinsPerLevel)) {
        _currentCoins += _speedFillingCoinsPerSecond * engine::Time::DeltaTime();
        if (_coinText) {
            _coinText->SetText("+ " + std::to_string(WholeCoins(_currentCoins)));
        }
        co_await engine::EndOfFrame();
    }
    PayReward();
}

void EndScreenFillCoins::PayReward() {
    // The reward is what the label showed last; it may pass _coinsPerLevel by one frame's step.
    const int reward = WholeCoins(_currentCoins);
    AnalyticsWrapper::TrackIncome(reward);
    // Whole-coin arithmetic: a float sum would drop coins once the balance passes 2^24.
    const int balance = AddCoins(engine::Prefs::GetInt(Coins::PlayerCoinsPref, 0), reward);
    _currentCoins = static_cast<float>(balance);
    engine::Prefs::SetInt(Coins::PlayerCoinsPref, balance);
    _paid = true;
}
