/*
 * Builds UI objects from code: AddLabel creates a child object, places it through PlaceRect and
 * then adds the text to it.
 */
#include "game/frame/detail/CodeBuiltUi.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace detail {

// Adds a rect without looking for an existing one, so call it once per object.
engine::RectTransform& PlaceRect(engine::GameObject& object, engine::Vector2 anchorMin,
                                 engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size) {
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchorMin(anchorMin);
    rect.SetAnchorMax(anchorMax);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return rect;
}

engine::Text& AddLabel(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                       engine::Vector2 position, engine::Vector2 size, int fontSize) {
    engine::GameObject& object = scene.CreateObject(name, &parent);
    // Equal minimum and maximum anchors form a single point, here the middle of the parent, so the
    // label does not stretch with it.
    PlaceRect(object, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto& text = object.AddComponent<engine::Text>();
    text.SetFontSize(fontSize);
    text.SetRaycastTarget(false);
    return text;
}

}  // namespace detail
