#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class Camera;
class Canvas;
class GameObject;

/// A rectangle in canvas units (reference pixels), origin at the canvas's bottom left.
struct UiRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + width / 2, y + height / 2}; }
};

/// The UI layout of an object: a rectangle placed by anchors (fractions of the parent rect), a
/// pivot (a fraction of its own rect), the pivot's offset from the anchor point and a size delta
/// (added to the anchored span). Units are canvas units; the canvas scales them to pixels.
/// Layout ignores local scale; drawing and pointer hits honour it: the x/y local scales of the
/// object and of every ancestor up to and including the root canvas scale what is drawn, each
/// about its own pivot (the canvas's centre for the canvas), so a scaled panel scales its children.
class RectTransform : public Component {
public:
    Vector2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 v) { _anchorMin = v; }
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 v) { _anchorMax = v; }
    Vector2 Pivot() const { return _pivot; }
    void SetPivot(Vector2 v) { _pivot = v; }
    /// Pivot position relative to the anchor reference point.
    Vector2 AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(Vector2 v) { _anchoredPosition = v; }
    /// Size minus the anchored span of the parent (equal to the size when both anchors coincide).
    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 v) { _sizeDelta = v; }
    /// Makes the laid-out size `size` (canvas units) by changing the size delta; anchors, pivot and
    /// anchored position stay.
    void SetSizeWithCurrentAnchors(Vector2 size);

    /// The layout rect relative to the pivot: x = -pivot.x * width, y = -pivot.y * height.
    UiRect Rect() const;
    /// The layout rect in canvas units from the canvas's bottom left (local scales not applied).
    UiRect CanvasRect() const;
    /// The rect as drawn, in canvas units: the layout rect under the local scales of the object and
    /// its ancestors (a negative scale mirrors; the rect keeps a non-negative size).
    UiRect ScaledCanvasRect() const;
    /// Product of the x/y local scales of the object and its ancestors up to the root canvas.
    Vector2 UiScale() const;
    /// The rect as drawn, in screen pixels.
    PixelRect ScreenRect() const;
    /// The pivot's drawn position in screen pixels.
    Vector2 ScreenPivot() const;
    /// The enclosing canvas (the nearest one above), or null.
    Canvas* GetCanvas() const;
    /// The rect of the nearest parent RectTransform or, at the top, of the canvas.
    UiRect ParentCanvasRect() const;

    /// A screen point (pixels) in this rect's local space (unscaled canvas units from its pivot, the
    /// space of Rect()). `camera` is the canvas camera for camera-mode canvases; screen-space
    /// canvases map the same either way. False when the rect has no canvas or is scaled to zero.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    /// Whether a screen point lies inside the drawn rect; never for a rect scaled to zero.
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint);

    static void Reflect(TypeBuilder<RectTransform>& type);

private:
    /// Where an object's rect lies: its layout rect and pivot (canvas units), and the map from
    /// layout to drawn canvas units (drawn = scale * layout + offset, per axis).
    struct Placement {
        UiRect layout;
        Vector2 pivot;
        Vector2 scale{1, 1};
        Vector2 offset;

        Vector2 Apply(Vector2 point) const { return Vector2::Scale(scale, point) + offset; }
    };
    static Placement Place(const GameObject& object);
    UiRect LayoutIn(const UiRect& parent) const;
    float PixelsPerUnit() const;

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _anchoredPosition;
    Vector2 _sizeDelta{100, 100};
};

}  // namespace engine
