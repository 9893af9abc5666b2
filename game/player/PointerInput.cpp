/*
 * Converts pointer events from screen pixels to unit space and raises press, drag and release
 * events. _absolute holds the last converted point, set on press and advanced by each drag, so
 * every reported delta is the travel since the previous pointer event.
 */
#include "game/player/PointerInput.h"

#include "engine/render/RenderService.h"

namespace Rework {

engine::Vector2 PointerInput::TransformPointToUnitSpace(engine::Vector2 point) const {
    const engine::Canvas* canvas = _canvas.Get();
    const engine::Camera* camera = canvas != nullptr ? canvas->WorldCamera() : nullptr;
    if (camera == nullptr) {
        camera = engine::Camera::Main();
    }
    engine::Vector2 viewport;
    float aspect = 1;
    if (camera != nullptr) {
        viewport = camera->ScreenToViewportPoint(point);
        aspect = camera->Aspect();
    } else {
        const float width = static_cast<float>(engine::Screen::Width());
        const float height = static_cast<float>(engine::Screen::Height());
        viewport = {point.x / width, point.y / height};
        aspect = width / height;
    }
    // On a 1080 by 1920 screen a move of 108 pixels gives 0.1 on either axis: vertically 108 /
    // 1920 = 0.05625, divided by the aspect 0.5625.
    return {viewport.x, viewport.y / aspect};
}

void PointerInput::OnPointerDown(engine::PointerEventData& eventData) {
    _absolute = TransformPointToUnitSpace(eventData.position);
    _pressed.Raise();
}

void PointerInput::OnDrag(engine::PointerEventData& eventData) {
    const engine::Vector2 p = TransformPointToUnitSpace(eventData.position);
    // The delta must be taken before _absolute is overwritten, or it would come out as zero.
    _delta = p - _absolute;
    _absolute = p;
    _deltaEvent.Raise(_delta);
}

void PointerInput::OnPointerUp(engine::PointerEventData&) {
    // Clears the stored delta without raising the delta event; listeners learn of the end through
    // Released.
    _delta = engine::Vector2::Zero();
    _released.Raise();
}

void PointerInput::Reflect(engine::TypeBuilder<PointerInput>& type) {
    type.Field("_canvas", &PointerInput::_canvas)
        .Field("_delta", &PointerInput::_delta)
        .Field("_absolute", &PointerInput::_absolute);
}

}  // namespace Rework
