#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

/// The level reward on an end screen. The moment the screen is first shown it banks the whole
/// reward: adds it to "PlayerCoins" and reports the income, once, within the call that shows it, so
/// that a win that shows the screen inside a preference transaction stores the reward with the rest
/// of the win. From its first active frame its label counts "+ N" up at
/// `_speedFillingCoinsPerSecond`; leaving the level while it counts shows the full reward, so a
/// quick tap on NEXT, a closed app or a crash never loses coins already won.
class EndScreenFillCoins : public engine::Component {
public:
    /// `balance` + `reward` without overflow: clamped to the int range.
    static int AddCoins(int balance, int reward);
    /// The whole part of a count (cut towards zero), clamped to the int range; NaN counts as 0.
    static int WholeCoins(float count);
    /// Coins counted up between two tick sounds.
    static constexpr int CoinsPerTick = 5;

    /// The reward is stored in "PlayerCoins".
    bool Paid() const { return _paid; }
    /// The label has counted up to the reward (or the screen pays nothing).
    bool CountFinished() const { return _countFinished; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<EndScreenFillCoins>& t) {
        t.Field("_coinsPerLevel", &EndScreenFillCoins::_coinsPerLevel)
            .Field("_speedFillingCoinsPerSecond", &EndScreenFillCoins::_speedFillingCoinsPerSecond)
            .Field("_coinText", &EndScreenFillCoins::_coinText)
            .Field("_shownWhenCounted", &EndScreenFillCoins::_shownWhenCounted);
    }

private:
    void PayReward();
    engine::Routine StartFilling();
    void ShowCount(float count);
    void FinishCount();
    /// A scene change begins: the label jumps to the full reward.
    void OnLevelLoading();
    void Unsubscribe();

    /// The level reward, coins; 0 or less pays nothing.
    int _coinsPerLevel = 0;
    /// Coins per second of game time the label counts; 0 or less shows the full reward at once.
    float _speedFillingCoinsPerSecond = 0;
    engine::Ref<engine::Text> _coinText;
    /// Optional: activated when the count is over, e.g. the new balance (a Coins label reads the
    /// store when it first wakes).
    engine::Ref<engine::GameObject> _shownWhenCounted;
    /// The count the label shows, 0 up to the reward.
    float _currentCoins = 0;
    /// The reward paid.
    int _reward = 0;
    bool _paid = false;
    bool _countFinished = false;
    bool _subscribed = false;
};
