#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

/// The level reward on an end screen: from its first active frame it counts "+ N" up in its label
/// at `_speedFillingCoinsPerSecond`, then reports the reward and adds it to "PlayerCoins". Paid at
/// most once per component; leaving the level while it counts pays nothing.
class EndScreenFillCoins : public engine::Component {
public:
    /// `balance` + `reward` without overflow: clamped to the int range.
    static int AddCoins(int balance, int reward);
    /// The whole part of a count (cut towards zero), clamped to the int range; NaN counts as 0.
    static int WholeCoins(float count);

    /// The count-up is over and the reward is stored.
    bool Paid() const { return _paid; }

    void Start() override;

    static void Reflect(engine::TypeBuilder<EndScreenFillCoins>& t) {
        t.Field("_coinsPerLevel", &EndScreenFillCoins::_coinsPerLevel)
            .Field("_speedFillingCoinsPerSecond", &EndScreenFillCoins::_speedFillingCoinsPerSecond)
            .Field("_coinText", &EndScreenFillCoins::_coinText);
    }

private:
    engine::Routine StartFilling();
    void PayReward();

    /// The level reward, coins.
    int _coinsPerLevel = 0;
    /// Coins per second of game time; 0 or less never reaches a positive reward.
    float _speedFillingCoinsPerSecond = 0;
    engine::Ref<engine::Text> _coinText;
    /// The running count; after the payment the new balance.
    float _currentCoins = 0;
    bool _paid = false;
};
