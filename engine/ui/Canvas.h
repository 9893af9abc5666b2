#pragma once

#include "engine/anim/AnimatedGraphic.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/render/Camera.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
/// How the reference layout meets a screen of another shape. MatchWidthOrHeight blends the width
/// and height ratios by `_matchWidthOrHeight`; Expand takes the smaller ratio, so the whole
/// reference rect fits on any screen and the canvas grows along the longer side.
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

/// The root of a UI tree. It covers the screen; its unit is a reference pixel of a 1080x1920
/// portrait layout, scaled to the screen by `ScaleFactor`. Overlay canvases draw on top of
/// everything; camera canvases draw over their camera's picture, below the overlays. Disabling the
/// component hides the tree and stops its pointer events. Animator "color" tracks on the canvas
/// object fade the whole tree through its group colour; "uiScale" tracks scale it about its centre.
class Canvas : public Component, public IAnimatedGraphic {
public:
    RenderMode GetRenderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode mode) { _renderMode = mode; }
    /// The camera of a camera-mode canvas; null otherwise or when unset.
    Camera* WorldCamera() const;
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    /// Pixels per canvas unit: the width and height ratios of screen to reference, blended in
    /// log space by `_matchWidthOrHeight` (0: width, 1: height), or the smaller one when the mode
    /// is Expand. Nested canvases use the root's.
    float ScaleFactor() const;
    /// The canvas size in canvas units (the screen divided by the scale factor).
    Vector2 Size() const;
    /// The canvas at the top of this one's nesting (itself when not nested).
    const Canvas& RootCanvas() const;
    bool IsRoot() const;
    /// Multiplies the draw colour of every graphic below (nested canvases multiply theirs in).
    /// Runtime state, white when loaded.
    Color GroupColor() const { return _groupColor; }
    void SetGroupColor(Color color) { _groupColor = color; }

    Color AnimatedColor() const override { return _groupColor; }
    void SetAnimatedColor(Color color) override { _groupColor = color; }
    /// The object's local scale (the Transform holds it).
    Vector3 AnimatedScale() const override;
    void SetAnimatedScale(Vector3 scale) override;

    void OnEnable() override;
    void OnDisable() override;

    void SetScreenMatchMode(ScreenMatchMode mode) { _screenMatchMode = mode; }

    static void Reflect(TypeBuilder<Canvas>& type);

private:
    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> _camera;
    int _sortingOrder = 0;
    Vector2 _referenceResolution{1080, 1920};
    float _matchWidthOrHeight = 0.5f;
    ScreenMatchMode _screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    Color _groupColor = Color::White();
};

}  // namespace engine
