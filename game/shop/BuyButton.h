#pragma once

#include "engine/anim/Animator.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/shop/ShopButton.h"

/// The shop's buy button with the viewed skin's price; a purchase the balance cannot cover
/// shakes the price ("LowBalance").
class BuyButton : public ShopButton {
public:
    /// The price label shows `cost`, in white.
    void SetCost(int cost);
    /// Sets the trigger "LowBalance" of the price display's animator and plays the low-balance cue.
    void PlayLowBalance();

    static void Reflect(engine::TypeBuilder<BuyButton>& type) {
        type.Base<ShopButton>()
            .Field("_costText", &BuyButton::_costText)
            .Field("_costAnimator", &BuyButton::_costAnimator);
    }

private:
    engine::Ref<engine::Text> _costText;
    engine::Ref<engine::Animator> _costAnimator;
};
