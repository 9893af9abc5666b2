#pragma once

#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Rework::UI {

/// One skin's icon in the shop strip: its picture and one of three markers (locked, unlocked,
/// selected). A tap raises `Clicked`; a drag of the strip that ends on the icon is no tap.
class CharacterIcon : public engine::Component, public engine::IPointerClickHandler {
public:
    /// How far a finger may move between press and release and still tap, canvas units.
    static constexpr float TapSlop = 30;

    engine::RectTransform* Rect() const { return _selfRect.Get(); }

    /// Shows only the locked marker.
    void Lock();
    /// Shows only the unlocked marker.
    void Unlock();
    /// Shows only the selected marker.
    void Select();
    void SetCharacterSprite(std::shared_ptr<engine::Texture> sprite);
    /// The price shown on the icon while it is locked.
    void SetPrice(int cost);
    /// Width and height of the icon, canvas units; anchors stay.
    void SetSize(float size);

    /// Raised with the icon when it is tapped.
    engine::Event<CharacterIcon&> Clicked;

    void Awake() override;
    void OnPointerClick(engine::PointerEventData& eventData) override;

    static void Reflect(engine::TypeBuilder<CharacterIcon>& type);

private:
    void ShowOnly(const engine::Ref<engine::GameObject>& marker);

    engine::Ref<engine::RectTransform> _selfRect;
    engine::Ref<engine::Image> _characterImage;
    engine::Ref<engine::GameObject> _lockedImage;
    engine::Ref<engine::GameObject> _unlockedImage;
    engine::Ref<engine::GameObject> _selectedImage;
    engine::Ref<engine::Text> _priceText;
};

}  // namespace Rework::UI
