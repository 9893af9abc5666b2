/*
 * Rebuilds the icon strip from a template. The template is checked before the old icons are
 * destroyed, so a failed call leaves the existing strip as it was.
 */
#include "game/shop/CharactersScrollView.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Errors.h"

namespace Rework::UI {

void CharactersScrollView::GenerateIcons(int amount) {
    if (_characterIconPrefab == nullptr || !_contentRectTransform) {
        throw engine::InvalidOperationError(Describe() +
                                            ": _characterIconPrefab and _contentRectTransform must be set");
    }
    const CharacterIcon* original = _characterIconPrefab->Root().GetComponent<CharacterIcon>();
    if (original == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": the icon template " +
                                            _characterIconPrefab->Path() +
                                            " has no CharacterIcon on its root");
    }
    for (const auto& icon : _generatedIcons) {
        // An icon destroyed elsewhere leaves an empty reference here, which is skipped.
        if (icon) {
            engine::Destroy(icon->GetGameObject());
        }
    }
    _generatedIcons.clear();
    // Read once before the loop, so every icon gets the same side length.
    const float size = _contentRectTransform->Rect().height;
    engine::Vector2 position{0, 0};
    for (int i = 0; i < amount; ++i) {
        CharacterIcon& icon = engine::Instantiate(*original, &_contentRectTransform->GetTransform());
        if (engine::RectTransform* rect = icon.Rect()) {
            rect->SetAnchoredPosition(position);
        }
        icon.SetSize(size);
        _generatedIcons.emplace_back(&icon);
        position.x += size + _spacing;
    }
    // Three icons of height 100 with spacing 20 give a width of 360, including a gap after the
    // last one. An amount of 0 or less leaves no icons and a width of 0.
    _contentRectTransform->SetSizeWithCurrentAnchors({position.x, _contentRectTransform->Rect().height});
}

}  // namespace Rework::UI
