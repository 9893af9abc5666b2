#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"
#include "game/player/IPointerInput.h"

namespace Rework {

/// Reports drags of a pointer over its UI element in unit space: viewport coordinates with y
/// divided by the aspect ratio, so both axes count in screen widths.
class PointerInput : public engine::Component,
                     public IPointerInput,
                     public engine::IPointerDownHandler,
                     public engine::IDragHandler,
                     public engine::IPointerUpHandler {
public:
    engine::Event<>& Pressed() override { return _pressed; }
    engine::Event<>& Released() override { return _released; }
    engine::Event<engine::Vector2>& Delta() override { return _deltaEvent; }

    /// A screen point (pixels) in unit space, through the canvas's camera (the main camera, or
    /// the screen itself, for overlay canvases).
    engine::Vector2 TransformPointToUnitSpace(engine::Vector2 point) const;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    static void Reflect(engine::TypeBuilder<PointerInput>& type);

private:
    engine::Ref<engine::Canvas> _canvas;
    engine::Vector2 _delta;
    engine::Vector2 _absolute;
    engine::Event<> _pressed;
    engine::Event<> _released;
    engine::Event<engine::Vector2> _deltaEvent;
};

}  // namespace Rework
