/*
 * Works out how a UI tree's units map to screen pixels and keeps the canvas listed with the event
 * system while it is enabled. Scale settings come from the topmost canvas, so those on a nested
 * one have no effect. The screen size is read on each call, so a resize shows in the next result.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/RenderService.h"
#include "engine/ui/EventSystem.h"

namespace engine {

Camera* Canvas::WorldCamera() const {
    return _renderMode == RenderMode::ScreenSpaceCamera ? _camera.Get() : nullptr;
}

bool Canvas::IsRoot() const {
    const GameObject* parent = GetGameObject().Parent();
    return parent == nullptr || parent->GetComponentInParent<Canvas>() == nullptr;
}

// The walk goes on to the top of the hierarchy, so the last canvas met wins, enabled or not.
const Canvas& Canvas::RootCanvas() const {
    const Canvas* root = this;
    for (const GameObject* p = GetGameObject().Parent(); p != nullptr; p = p->Parent()) {
        if (const auto* canvas = p->GetComponent<Canvas>()) {
            root = canvas;
        }
    }
    return *root;
}

// With a 1080x1920 reference, a 2160x1920 screen gives logs 1 and 0: a blend of 0.5 yields 2^0.5,
// about 1.41, and Expand yields 1. Screen and reference sides must be above zero for the logs to
// be finite.
float Canvas::ScaleFactor() const {
    const Canvas& root = RootCanvas();
    const auto& render = Engine::Current().GetService<RenderService>();
    const float logWidth = std::log2(static_cast<float>(render.ScreenWidth()) / root._referenceResolution.x);
    const float logHeight =
        std::log2(static_cast<float>(render.ScreenHeight()) / root._referenceResolution.y);
    if (root._screenMatchMode == ScreenMatchMode::Expand) {
        return std::exp2(std::min(logWidth, logHeight));
    }
    return std::exp2(logWidth + (logHeight - logWidth) * root._matchWidthOrHeight);
}

Vector2 Canvas::Size() const {
    const auto& render = Engine::Current().GetService<RenderService>();
    const float scale = ScaleFactor();
    return {static_cast<float>(render.ScreenWidth()) / scale,
            static_cast<float>(render.ScreenHeight()) / scale};
}

Vector3 Canvas::AnimatedScale() const {
    return GetGameObject().GetTransform().LocalScale();
}

void Canvas::SetAnimatedScale(Vector3 scale) {
    GetGameObject().GetTransform().SetLocalScale(scale);
}

// Nested canvases are added too; SortedCanvases leaves them out.
void Canvas::OnEnable() {
    Engine::Current().GetService<EventSystem>().Add(*this);
}

void Canvas::OnDisable() {
    Engine::Current().GetService<EventSystem>().Remove(*this);
}

void Canvas::Reflect(TypeBuilder<Canvas>& type) {
    type.Field("_renderMode", &Canvas::_renderMode)
        .Field("_camera", &Canvas::_camera)
        .Field("_sortingOrder", &Canvas::_sortingOrder)
        .Field("_referenceResolution", &Canvas::_referenceResolution)
        .Field("_matchWidthOrHeight", &Canvas::_matchWidthOrHeight)
        .Field("_screenMatchMode", &Canvas::_screenMatchMode);
}

}  // namespace engine
