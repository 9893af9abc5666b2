#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

/// The coin balance ("PlayerCoins") in a label, and purchases paid from it. The label is set when
/// the component is created and after each purchase; a reward paid elsewhere does not refresh it.
class Coins : public engine::Component {
public:
    /// The preference holding the balance; absent means 0.
    static constexpr const char* PlayerCoinsPref = "PlayerCoins";

    /// The stored balance; a negative one (an edited or damaged store) reads as 0 with a warning.
    static int StoredBalance();

    /// The balance as this component last read or wrote it.
    int CountCoins() const { return _countCoins; }
    /// Pays `cost` when the last read balance covers it: stores the new balance, reports the
    /// spending and refreshes the label. False (and nothing changes) when it does not. A cost equal
    /// to the balance is paid. Throws engine::ArgumentOutOfRangeError("cost") for a negative cost.
    bool TryBuy(int cost);

    void Awake() override;

    static void Reflect(engine::TypeBuilder<Coins>& t) { t.Field("_coinText", &Coins::_coinText); }

private:
    void UpdateText();

    engine::Ref<engine::Text> _coinText;
    int _countCoins = 0;
};
