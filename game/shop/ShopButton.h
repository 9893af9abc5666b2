#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

/// A shop action button: relays the clicks of its UI button while it is enabled, so a hidden
/// button raises nothing.
class ShopButton : public engine::Component {
public:
    /// Raised when the button is clicked while this component is enabled.
    engine::Event<> Clicked;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<ShopButton>& type) {
        type.Field("_button", &ShopButton::_button);
    }

protected:
    engine::Button* GetButton() const { return _button.Get(); }

private:
    void OnClick() { Clicked(); }

    engine::Ref<engine::Button> _button;
};
