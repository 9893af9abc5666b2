/*
 * Connects the UI button's click on enable and disconnects it on disable.
 */
#include "game/shop/ShopButton.h"

void ShopButton::OnEnable() {
    if (_button) {
        _button->OnClick().Add(this, &ShopButton::OnClick);
    }
}

void ShopButton::OnDisable() {
    if (_button) {
        _button->OnClick().Remove(this, &ShopButton::OnClick);
    }
}
