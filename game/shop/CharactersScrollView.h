#pragma once

#include <memory>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "game/shop/CharacterIcon.h"

namespace Rework::UI {

/// The shop's icon strip: square icons as tall as the content area, side by side from its left
/// edge with `_spacing` between them, copied from one icon template.
class CharactersScrollView : public engine::Component {
public:
    /// The icons in skin order.
    const std::vector<engine::Ref<CharacterIcon>>& Icons() const { return _generatedIcons; }
    /// Replaces the strip by `amount` fresh icons (the old ones go at the end of the frame) and
    /// widens the content to amount * (height + spacing).
    void GenerateIcons(int amount);

    static void Reflect(engine::TypeBuilder<CharactersScrollView>& type) {
        type.Field("_characterIconPrefab", &CharactersScrollView::_characterIconPrefab)
            .Field("_contentRectTransform", &CharactersScrollView::_contentRectTransform)
            .Field("_spacing", &CharactersScrollView::_spacing);
    }

private:
    /// The icon template; a CharacterIcon on its root.
    std::shared_ptr<engine::PrefabAsset> _characterIconPrefab;
    engine::Ref<engine::RectTransform> _contentRectTransform;
    /// Gap between neighbouring icons, canvas units.
    float _spacing = 20;
    std::vector<engine::Ref<CharacterIcon>> _generatedIcons;
};

}  // namespace Rework::UI
