/*
 * Fills three pictures from one list, wrapping the neighbours' indexes at either end and skipping
 * unset images.
 */
#include "game/shop/CharacterSpritesSwitcher.h"

#include "engine/core/Errors.h"

namespace {
void Show(const engine::Ref<engine::Image>& image, const std::shared_ptr<engine::Texture>& sprite) {
    if (engine::Image* target = image.Get()) {
        target->SetSprite(sprite);
    }
}
}  // namespace

void CharacterSpritesSwitcher::SwitchSprites(int currentCharacter) {
    const int count = static_cast<int>(_sprites.size());
    // With an empty list every index is rejected, so the lookups below stay in range.
    if (currentCharacter < 0 || currentCharacter >= count) {
        throw engine::ArgumentOutOfRangeError("currentCharacter");
    }
    const auto at = [this](int index) { return _sprites[static_cast<std::size_t>(index)]; };
    Show(_centerSprite, at(currentCharacter));
    // With four pictures, index 3 shows 0 on the right and 2 on the left; a single picture fills
    // all three places.
    Show(_rightSprite, at(currentCharacter == count - 1 ? 0 : currentCharacter + 1));
    Show(_leftSprite, at(currentCharacter == 0 ? count - 1 : currentCharacter - 1));
}
