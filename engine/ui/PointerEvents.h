#pragma once

#include "engine/math/Vector2.h"

namespace engine {

class Camera;
class GameObject;

/// One pointer event as the event system delivers it.
struct PointerEventData {
    /// The finger id of the touch (the mouse is a touch too).
    int pointerId = 0;
    /// Pixels, origin at the bottom left.
    Vector2 position;
    /// Movement since the previous event of this pointer, in pixels.
    Vector2 delta;
    Vector2 pressPosition;
    /// The camera of the pressed canvas when it renders through one; null for overlay canvases.
    Camera* pressEventCamera = nullptr;
    /// The graphic's object the pointer hit when it went down; null over nothing.
    GameObject* pointerPressRaycast = nullptr;
};

/// Receives a press on its object or on a graphic below it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

/// Receives every movement of a pointer that went down on it, until the pointer is released.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

/// Receives the release of a pointer that went down on it, wherever the pointer is then.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

/// Receives a click: press and release over the same handler.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace engine
