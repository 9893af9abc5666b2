#include "game/shop/Coins.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/analytics/AnalyticsWrapper.h"
#include "game/sound/GameSounds.h"

int Coins::StoredBalance() {
    const int stored = engine::Prefs::GetInt(PlayerCoinsPref, 0);
    if (stored < 0) {
        engine::Log::Warning(std::string("prefs: ") + PlayerCoinsPref + " holds a negative balance (" +
                             std::to_string(stored) + "); it counts as 0");
        return 0;
    }
    return stored;
}

void Coins::Awake() {
    // Inactive ones too: when a hidden balance is shown, it wakes before its children are active.
    _coinText = engine::Ref<engine::Text>(GetComponentInChildren<engine::Text>(true));
    UpdateText();
}

bool Coins::TryBuy(int cost) {
    if (cost < 0) {
        throw engine::ArgumentOutOfRangeError("cost");  // a negative price would mint coins
    }
    if (_countCoins < cost) {
        return false;  // the shop's buy button shows (and sounds) a low balance
    }
    _countCoins -= cost;
    AnalyticsWrapper::TrackSpending(cost);
    engine::Prefs::SetInt(PlayerCoinsPref, _countCoins);
    UpdateText();
    Rework::GameSounds::Play(Rework::SoundCue::Purchase);
    return true;
}

void Coins::UpdateText() {
    _countCoins = StoredBalance();
    // The cache is refreshed even when there is no label to write.
    if (_coinText) {
        _coinText->SetText(std::to_string(_countCoins));
    }
}
