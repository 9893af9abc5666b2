#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

/// A character model that carries every skin as head and body object pairs, of which one pair is
/// shown. Entry i of both lists is skin i of the shop.
class SkinChanger : public engine::Component {
public:
    /// The preference holding the skin the player wears.
    static constexpr const char* PlayerSkinPref = "PlayerSkin";

    /// The stored "PlayerSkin" (0 when absent) when it names an owned skin or skin 0, which is
    /// every player's; a skin that is not owned (an edited or damaged store) reads as 0, with a
    /// warning once per run and value.
    static int WornOwnedSkin();

    /// The smaller of the two list lengths.
    int SkinsCount() const;
    /// The first skin whose head and body are both active in the hierarchy; -1 when none is.
    int ShownSkin() const;

    static void Reflect(engine::TypeBuilder<SkinChanger>& type) {
        type.Field("_heads", &SkinChanger::_heads).Field("_bodys", &SkinChanger::_bodys);
    }

protected:
    /// Activates the head, then the body of `skin`. [Limit: 0..SkinsCount() - 1]
    void EnableElement(int skin);
    /// Deactivates the head, then the body of `skin`. [Limit: 0..SkinsCount() - 1]
    void DisableElement(int skin);
    /// Deactivates every skin pair.
    void DisableAll();
    /// `WornOwnedSkin`; 0 with a warning when this model lacks it.
    int StoredPlayerSkin() const;

private:
    void SetElement(int skin, bool active);

    std::vector<engine::Ref<engine::GameObject>> _heads;
    std::vector<engine::Ref<engine::GameObject>> _bodys;
};

/// Wears the skin chosen in the shop ("PlayerSkin", skin 0 when none is stored).
class PlayerSkinChanger : public SkinChanger {
public:
    /// The preference holding the worn skin.
    static constexpr const char* PlayerSkinPref = SkinChanger::PlayerSkinPref;

    void Start() override;

    static void Reflect(engine::TypeBuilder<PlayerSkinChanger>& type) { type.Base<SkinChanger>(); }
};

/// Wears a random skin among the first `_randomizeLimit` ones other than the player's worn skin
/// ("PlayerSkin"), drawn when it starts; the player's skin only when it is the one pickable skin.
class EnemySkinChanger : public SkinChanger {
public:
    void Start() override;

    static void Reflect(engine::TypeBuilder<EnemySkinChanger>& type) {
        type.Base<SkinChanger>()
            .Field("_randomizeAtStart", &EnemySkinChanger::_randomizeAtStart)
            .Field("_randomizeLimit", &EnemySkinChanger::_randomizeLimit);
    }

private:
    void RandomizeSkin();

    bool _randomizeAtStart = true;
    /// [Limit: >= 1]
    int _randomizeLimit = 10;
};
