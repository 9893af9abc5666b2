/*
 * Updates the price label and signals a low balance; the sound plays even when no animator is set.
 */
#include "game/shop/BuyButton.h"

#include <string>

#include "game/sound/GameSounds.h"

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
    Rework::GameSounds::Play(Rework::SoundCue::LowBalance);
}
