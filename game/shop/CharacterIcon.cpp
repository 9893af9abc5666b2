/*
 * Shows one of three state markers on a shop icon and turns a short press into a Clicked event.
 * Lock, Unlock and Select all go through ShowOnly, so the icon's state is held only by which
 * marker object is active. Unset references are skipped.
 */
#include "game/shop/CharacterIcon.h"

#include <string>

#include "engine/ui/Canvas.h"

namespace Rework::UI {

void CharacterIcon::Reflect(engine::TypeBuilder<CharacterIcon>& type) {
    type.Field("_selfRect", &CharacterIcon::_selfRect)
        .Field("_characterImage", &CharacterIcon::_characterImage)
        .Field("_lockedImage", &CharacterIcon::_lockedImage)
        .Field("_unlockedImage", &CharacterIcon::_unlockedImage)
        .Field("_selectedImage", &CharacterIcon::_selectedImage)
        .Field("_priceText", &CharacterIcon::_priceText);
}

void CharacterIcon::Awake() {
    if (!_selfRect) {
        _selfRect = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
    }
    // The icon starts locked; an Unlock or Select made before Awake would be overwritten here.
    Lock();
}

void CharacterIcon::Lock() {
    ShowOnly(_lockedImage);
}

void CharacterIcon::Unlock() {
    ShowOnly(_unlockedImage);
}

void CharacterIcon::Select() {
    ShowOnly(_selectedImage);
}

void CharacterIcon::ShowOnly(const engine::Ref<engine::GameObject>& marker) {
    for (const auto* each : {&_lockedImage, &_unlockedImage, &_selectedImage}) {
        if (engine::GameObject* object = each->Get()) {
            // Addresses are compared, not the objects referred to: the argument must be one of the
            // three members, since a copy would match none and hide every marker.
            object->SetActive(each == &marker);
        }
    }
}

void CharacterIcon::SetCharacterSprite(std::shared_ptr<engine::Texture> sprite) {
    if (_characterImage) {
        _characterImage->SetSprite(std::move(sprite));
    }
}

void CharacterIcon::SetPrice(int cost) {
    if (_priceText) {
        _priceText->SetText(std::to_string(cost));
    }
}

void CharacterIcon::SetSize(float size) {
    if (_selfRect) {
        _selfRect->SetSizeWithCurrentAnchors({size, size});
    }
}

void CharacterIcon::OnPointerClick(engine::PointerEventData& eventData) {
    const engine::Canvas* canvas = _selfRect ? _selfRect->GetCanvas() : nullptr;
    const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    // The slop is scaled from canvas units to the pointer's pixels: at a scale factor of 2, a
    // movement of 60 still taps and 61 does not.
    if ((eventData.position - eventData.pressPosition).Magnitude() > TapSlop * scale) {
        return;  // the finger dragged the strip
    }
    Clicked(*this);
}

}  // namespace Rework::UI
