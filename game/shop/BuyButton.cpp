/*
 * Writes the price and triggers its low-balance animation, doing nothing where the label or
 * animator is unset.
 */
#include "game/shop/BuyButton.h"

#include <string>

void BuyButton::SetCost(int cost) {
    if (_costText) {
        _costText->SetText(std::to_string(cost));
        _costText->SetColor(engine::Color::White());
    }
}

void BuyButton::PlayLowBalance() {
    if (_costAnimator) {
        _costAnimator->SetTrigger("LowBalance");
    }
}
