#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiCall.h"

namespace engine {

/// A clickable control. A click (press and release over it) while interactable calls the calls
/// bound in content, in order, then the listeners added in code. The target graphic is tinted
/// while pressed or not interactable.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    /// Listeners added in code: `OnClick().Add(...)` and `OnClick().Remove(...)`.
    Event<>& OnClick() { return _onClick; }
    /// Runs the click as a pointer would.
    void Press();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void Start() override;

    static void Reflect(TypeBuilder<Button>& type);

private:
    void UpdateTint();

    bool _interactable = true;
    Ref<Graphic> _targetGraphic;
    std::vector<UiCall> _onClickCalls;
    Color _pressedColor{0.8f, 0.8f, 0.8f};
    Color _disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
    Event<> _onClick;
    bool _pressed = false;
};

}  // namespace engine
