#include "game/shop/Coins.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/prefs/Prefs.h"
#include "game/analytics/AnalyticsWrapper.h"
#include "game/sound/GameSounds.h"

void Coins::Awake() {
    _coinText = engine::Ref<engine::Text>(GetComponentInChildren<engine::Text>());
    UpdateText();
}

bool Coins::TryBuy(int cost) {
    if (cost < 0) {
        throw engine::ArgumentOutOfRangeError("cost");  // a negative price would mint coins
    }
    if (_countCoins < cost) {
        Rework::GameSounds::Play(Rework::SoundCue::LowBalance);
        return false;
    }
    _countCoins -= cost;
    AnalyticsWrapper::TrackSpending(cost);
    engine::Prefs::SetInt(PlayerCoinsPref, _countCoins);
    UpdateText();
    Rework::GameSounds::Play(Rework::SoundCue::Purchase);
    return true;
}

void Coins::UpdateText() {
    _countCoins = engine::Prefs::GetInt(PlayerCoinsPref, 0);
    if (_coinText) {
        _coinText->SetText(std::to_string(_countCoins));
    }
}
