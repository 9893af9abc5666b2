#include "game/shop/SkinChanger.h"

#include <algorithm>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"
#include "game/shop/ShopSetup.h"

int SkinChanger::SkinsCount() const {
    return static_cast<int>(std::min(_heads.size(), _bodys.size()));
}

int SkinChanger::ShownSkin() const {
    for (int i = 0; i < SkinsCount(); ++i) {
        const engine::GameObject* head = _heads[static_cast<std::size_t>(i)].Get();
        const engine::GameObject* body = _bodys[static_cast<std::size_t>(i)].Get();
        if (head != nullptr && body != nullptr && head->ActiveInHierarchy() && body->ActiveInHierarchy()) {
            return i;
        }
    }
    return -1;
}

void SkinChanger::EnableElement(int skin) {
    SetElement(skin, true);
}

void SkinChanger::DisableElement(int skin) {
    SetElement(skin, false);
}

void SkinChanger::DisableAll() {
    for (int i = 0; i < SkinsCount(); ++i) {
        DisableElement(i);
    }
}

void SkinChanger::SetElement(int skin, bool active) {
    if (skin < 0 || skin >= SkinsCount()) {
        throw engine::ArgumentOutOfRangeError("skin");
    }
    // An unset entry is a scene-setup error; the other half of the pair still switches.
    const auto index = static_cast<std::size_t>(skin);
    if (engine::GameObject* head = _heads[index].Get()) {
        head->SetActive(active);
    }
    if (engine::GameObject* body = _bodys[index].Get()) {
        body->SetActive(active);
    }
}

int SkinChanger::WornOwnedSkin() {
    const int skin = engine::Prefs::GetInt(PlayerSkinPref, 0);
    if (skin == 0 || Rework::UI::ShopSetup::IsSkinBuyed(skin)) {
        return skin;
    }
    static int warned = 0;
    if (warned != skin) {
        warned = skin;
        engine::Log::Warning(std::string("prefs: ") + PlayerSkinPref + " names skin " + std::to_string(skin) +
                             ", which is not owned; wearing skin 0");
    }
    return 0;
}

int SkinChanger::StoredPlayerSkin() const {
    const int skin = WornOwnedSkin();
    if (skin < 0 || skin >= SkinsCount()) {
        // A stored skin this model lacks would leave the character without any: wear the first.
        engine::Log::Warning(Describe() + ": stored skin " + std::to_string(skin) +
                             " is not on this model (" + std::to_string(SkinsCount()) +
                             " skins); wearing skin 0");
        return 0;
    }
    return skin;
}

void PlayerSkinChanger::Start() {
    DisableAll();
    if (SkinsCount() > 0) {
        EnableElement(StoredPlayerSkin());
    }
}

void EnemySkinChanger::Start() {
    if (_randomizeAtStart) {
        RandomizeSkin();
    }
}

void EnemySkinChanger::RandomizeSkin() {
    DisableAll();
    const int limit = std::min(SkinsCount(), _randomizeLimit);
    if (limit < 1) {
        engine::Log::Warning(Describe() + ": no skin to pick (skins " + std::to_string(SkinsCount()) +
                             ", limit " + std::to_string(_randomizeLimit) + ")");
        return;
    }
    // Opponents leave the player's skin to the player, so the player's runner stands out; a
    // single pickable skin is worn all the same. One draw either way keeps the random sequence.
    // A stored skin the models lack leaves the player in skin 0 (see StoredPlayerSkin).
    int playerSkin = WornOwnedSkin();
    if (playerSkin < 0 || playerSkin >= SkinsCount()) {
        playerSkin = 0;
    }
    if (limit < 2 || playerSkin >= limit) {
        EnableElement(engine::Random::Range(0, limit));
        return;
    }
    const int drawn = engine::Random::Range(0, limit - 1);
    EnableElement(drawn < playerSkin ? drawn : drawn + 1);
}
