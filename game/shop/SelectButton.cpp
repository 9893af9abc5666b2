/*
 * Sets clickability and label together; an unset button or label is skipped separately.
 */
#include "game/shop/SelectButton.h"

void SelectButton::Show(bool interactable, const char* text) {
    if (engine::Button* button = GetButton()) {
        button->SetInteractable(interactable);
    }
    if (_text) {
        _text->SetText(text);
    }
}
