#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

/// A three-picture carousel of characters: the current one in the centre, its neighbours beside,
/// wrapping at both ends.
class CharacterSpritesSwitcher : public engine::Component {
public:
    /// Shows picture `currentCharacter` in the centre, the next on the right and the previous on
    /// the left. [Limit: 0..pictures - 1]; throws ArgumentOutOfRangeError otherwise.
    void SwitchSprites(int currentCharacter);

    static void Reflect(engine::TypeBuilder<CharacterSpritesSwitcher>& type) {
        type.Field("_leftSprite", &CharacterSpritesSwitcher::_leftSprite)
            .Field("_centerSprite", &CharacterSpritesSwitcher::_centerSprite)
            .Field("_rightSprite", &CharacterSpritesSwitcher::_rightSprite)
            .Field("_sprites", &CharacterSpritesSwitcher::_sprites)
            .Method("SwitchSprites", &CharacterSpritesSwitcher::SwitchSprites);
    }

private:
    engine::Ref<engine::Image> _leftSprite;
    engine::Ref<engine::Image> _centerSprite;
    engine::Ref<engine::Image> _rightSprite;
    std::vector<std::shared_ptr<engine::Texture>> _sprites;
};
