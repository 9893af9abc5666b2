#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/shop/ShopButton.h"

/// The shop's select button for an owned skin: "Select", or a greyed "Selected" for the worn one.
class SelectButton : public ShopButton {
public:
    static constexpr const char* SelectText = "Select";
    static constexpr const char* SelectedText = "Selected";

    /// Interactable, reading "Select".
    void Active() { Show(true, SelectText); }
    /// Not interactable, reading "Selected".
    void Unactive() { Show(false, SelectedText); }

    static void Reflect(engine::TypeBuilder<SelectButton>& type) {
        type.Base<ShopButton>().Field("_text", &SelectButton::_text);
    }

private:
    void Show(bool interactable, const char* text);

    engine::Ref<engine::Text> _text;
};
