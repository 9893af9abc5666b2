#pragma once

#include "engine/input/Input.h"
#include "engine/render/RenderService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {

/// A headless engine with input and UI installed, a 1080x1920 screen (scale factor 1) and one
/// overlay canvas; rects are made with `Rect`, touches with `Down`/`Drag`/`Up` (next frame).
class UiFixture : public EngineFixture {
protected:
    explicit UiFixture(EngineConfig config = {}) : EngineFixture(std::move(config)) {
        InstallInput(GetEngine());
        InstallRender(GetEngine());
        InstallUi(GetEngine());
        GetEngine().GetService<RenderService>().SetScreenSize(1080, 1920);
        _canvasObject = &CreateObject("Canvas");
        _canvas = &_canvasObject->AddComponent<Canvas>();
    }

    Canvas& GetCanvas() { return *_canvas; }
    GameObject& CanvasObject() { return *_canvasObject; }

    /// A rect under `parent` (the canvas by default) with fixed anchors at `anchor`.
    RectTransform& Rect(const std::string& name, Vector2 position, Vector2 size, GameObject* parent = nullptr,
                        Vector2 anchor = {0.5f, 0.5f}) {
        GameObject& object = CreateObject(name, parent != nullptr ? parent : _canvasObject);
        auto& rect = object.AddComponent<RectTransform>();
        rect.SetAnchorMin(anchor);
        rect.SetAnchorMax(anchor);
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
        return rect;
    }
    /// A rect with an image that pointers hit.
    RectTransform& Target(const std::string& name, Vector2 position, Vector2 size,
                          GameObject* parent = nullptr) {
        RectTransform& rect = Rect(name, position, size, parent);
        rect.GetGameObject().AddComponent<Image>();
        return rect;
    }

    InputSystem& Device() { return GetEngine().GetService<InputSystem>(); }
    void Down(std::int64_t finger, Vector2 at) {
        Device().QueueFingerDown(finger, at);
        StepFrames(1);
    }
    void Drag(std::int64_t finger, Vector2 to) {
        Device().QueueFingerMove(finger, to);
        StepFrames(1);
    }
    void Up(std::int64_t finger, Vector2 at) {
        Device().QueueFingerUp(finger, at);
        StepFrames(1);
    }

private:
    GameObject* _canvasObject = nullptr;
    Canvas* _canvas = nullptr;
};

}  // namespace engine::testing
