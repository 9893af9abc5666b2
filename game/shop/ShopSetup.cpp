/*
 * Runs the skin shop on top of the preference store: what is owned and worn is read back from
 * there, while the object itself keeps the icon bindings and the viewed skin. Awake must come
 * first, since it creates the icons that OnEnable subscribes to and the bindings that SkinsCount
 * counts. A click on an icon sets the viewed skin, and the buy and select handlers then act on
 * that skin. Each change of the worn skin is followed by UpdateIcons, which redraws the strip from
 * the store.
 */
#include "game/shop/ShopSetup.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace Rework::UI {

void ShopSetup::Reflect(engine::TypeBuilder<ShopSetup>& type) {
    type.Field("_charactersScrollView", &ShopSetup::_charactersScrollView)
        .Required()
        .Field("_coins", &ShopSetup::_coins)
        .Required()
        .Field("_storeSkinChanger", &ShopSetup::_storeSkinChanger)
        .Required()
        .Field("_buyButton", &ShopSetup::_buyButton)
        .Required()
        .Field("_selectButton", &ShopSetup::_selectButton)
        .Required()
        .Field("_characterSprites", &ShopSetup::_characterSprites)
        .Field("_costs", &ShopSetup::_costs);
}

bool ShopSetup::IsSkinBuyed(int skinID) {
    return engine::Prefs::GetInt(SkinKey(skinID), 0) == 1;
}

int ShopSetup::SkinCost(int skinID) const {
    // The bound is the number of offered skins, not the length of _costs, which may be longer:
    // with 8 prices and 6 offered skins, skin 6 throws.
    if (skinID < 0 || skinID >= SkinsCount()) {
        throw engine::ArgumentOutOfRangeError("skinID");
    }
    return _costs[static_cast<std::size_t>(skinID)];
}

void ShopSetup::BuySkin(int skinID) {
    engine::Prefs::SetInt(SkinKey(skinID), 1);
}

bool ShopSetup::IsPlayerSkin(int skinID) {
    return skinID == engine::Prefs::GetInt(PlayerSkin, 0);
}

void ShopSetup::SetPlayerSkin(int skinID) {
    engine::Prefs::SetInt(PlayerSkin, skinID);
}

void ShopSetup::Awake() {
    RequireReferences();
    const int count = OfferedSkins();
    _charactersScrollView->GenerateIcons(count);
    _bindedIcons.clear();
    const auto& icons = _charactersScrollView->Icons();
    for (int i = 0; i < count; ++i) {
        // The icon's address is the key by which OnIconClicked finds the skin; index i ties icon,
        // price and preview parts together.
        _bindedIcons.emplace(icons[static_cast<std::size_t>(i)].Get(),
                             SkinData(_costs[static_cast<std::size_t>(i)], i));
    }
    // WornSkin checks against SkinsCount, which is the number of bindings, so the loop above has
    // to be complete by now.
    const int worn = WornSkin();
    // Only skin 0 can be unowned here, as WornOwnedSkin returns another index only when it is
    // owned. With PlayerSkin 3 and no Skin_3, worn is 0; if Skin_0 is 1, the second branch then
    // replaces the stored 3.
    if (!IsSkinBuyed(worn)) {
        const engine::PrefsTransaction firstStart;
        BuySkin(worn);  // a first start: skin 0 is the player's, free of charge
        SetPlayerSkin(worn);
    } else if (!IsPlayerSkin(worn)) {
        SetPlayerSkin(worn);  // the store named a skin that is not owned
    }
    // With no skins offered worn is still 0, but there is no icon to index. Otherwise this acts as
    // a click on the worn skin's icon, so that preview, buttons and _currentSkin agree from the
    // start.
    if (count > 0) {
        OnIconClicked(*icons[static_cast<std::size_t>(worn)]);
    }
    UpdateIcons();
}

void ShopSetup::RequireReferences() const {
    if (!_charactersScrollView || !_coins || !_storeSkinChanger || !_buyButton || !_selectButton) {
        throw engine::InvalidOperationError(Describe() +
                                            ": the scroll view, coins, preview and both buttons must be set");
    }
}

// Each skin needs a sprite, a price and preview parts; a skin missing one is not offered.
int ShopSetup::OfferedSkins() const {
    const int sprites = static_cast<int>(_characterSprites.size());
    // The smallest number decides: 8 sprites, 6 prices and 7 preview skins offer 6, so skins 6 and
    // 7 are left out. Surplus prices or preview skins alone give no warning.
    const int count = std::min({sprites, static_cast<int>(_costs.size()), _storeSkinChanger->SkinsCount()});
    if (count < sprites) {
        engine::Log::Warning(Describe() + ": " + std::to_string(sprites) + " skin sprites but " +
                             std::to_string(_costs.size()) + " prices and " +
                             std::to_string(_storeSkinChanger->SkinsCount()) + " preview skins; offering " +
                             std::to_string(count));
    }
    return count;
}

// The stored worn skin; a damaged store that names no offered skin falls back to skin 0, stored,
// so that it cannot lock the player out of the shop.
int ShopSetup::WornSkin() const {
    const int stored = SkinChanger::WornOwnedSkin();
    // An owned skin can still lie outside the range, for example a stored 9 when 8 are offered.
    if (stored >= 0 && stored < SkinsCount()) {
        return stored;
    }
    engine::Log::Warning(Describe() + ": stored skin " + std::to_string(stored) + " is not one of the " +
                         std::to_string(SkinsCount()) + " skins; showing and wearing skin 0");
    SetPlayerSkin(0);
    return 0;
}

void ShopSetup::OnEnable() {
    for (const auto& icon : _charactersScrollView->Icons()) {
        if (icon) {
            icon->Clicked.Add(this, &ShopSetup::OnIconClicked);
        }
    }
    _buyButton->Clicked.Add(this, &ShopSetup::OnBuyClicked);
    _selectButton->Clicked.Add(this, &ShopSetup::OnSelectButton);
}

void ShopSetup::OnDisable() {
    // Unlike OnEnable, this checks each reference first, so one that no longer resolves is skipped
    // and the remaining handlers are still removed.
    if (CharactersScrollView* view = _charactersScrollView.Get()) {
        for (const auto& icon : view->Icons()) {
            if (icon) {
                icon->Clicked.Remove(this, &ShopSetup::OnIconClicked);
            }
        }
    }
    if (BuyButton* buy = _buyButton.Get()) {
        buy->Clicked.Remove(this, &ShopSetup::OnBuyClicked);
    }
    if (SelectButton* select = _selectButton.Get()) {
        select->Clicked.Remove(this, &ShopSetup::OnSelectButton);
    }
}

void ShopSetup::OnIconClicked(CharacterIcon& icon) {
    const auto bound = _bindedIcons.find(&icon);
    if (bound == _bindedIcons.end()) {
        engine::Log::Warning(Describe() + ": " + icon.Describe() + " is not one of the shop's icons");
        return;
    }
    _currentSkin = bound->second;
    _storeSkinChanger->ChangeSkin(_currentSkin->SkinID);
    if (IsSkinBuyed(_currentSkin->SkinID)) {
        ShowSelectButton(IsPlayerSkin(_currentSkin->SkinID));
    } else {
        _selectButton->GetGameObject().SetActive(false);
        _buyButton->GetGameObject().SetActive(true);
        _buyButton->SetCost(_currentSkin->Cost);
    }
}

void ShopSetup::OnBuyClicked() {
    if (!_currentSkin) {
        return;
    }
    if (_coins->CountCoins() < _currentSkin->Cost) {
        _buyButton->PlayLowBalance();
        return;
    }
    // The skin, its price and wearing it reach the disk together or not at all.
    const engine::PrefsTransaction purchase;
    BuySkin(_currentSkin->SkinID);
    if (!_coins->TryBuy(_currentSkin->Cost)) {
        engine::Log::Error(Describe() + ": the balance changed while buying skin " +
                           std::to_string(_currentSkin->SkinID));
    }
    SetPlayerSkin(_currentSkin->SkinID);
    ShowSelectButton(true);
    UpdateIcons();
}

void ShopSetup::OnSelectButton() {
    if (!_currentSkin) {
        return;
    }
    // Ownership is settled before this point: this class shows the select button only through
    // ShowSelectButton, which the other handlers call for a skin already owned.
    SetPlayerSkin(_currentSkin->SkinID);
    _selectButton->Unactive();
    UpdateIcons();
}

void ShopSetup::ShowSelectButton(bool worn) {
    _buyButton->GetGameObject().SetActive(false);
    _selectButton->GetGameObject().SetActive(true);
    if (worn) {
        _selectButton->Unactive();
    } else {
        _selectButton->Active();
    }
}

void ShopSetup::UpdateIcons() {
    const int worn = engine::Prefs::GetInt(PlayerSkin, 0);
    const auto& icons = _charactersScrollView->Icons();
    for (int i = 0; i < SkinsCount(); ++i) {
        CharacterIcon& icon = *icons[static_cast<std::size_t>(i)];
        icon.SetCharacterSprite(_characterSprites[static_cast<std::size_t>(i)]);
        // The worn skin is tested first because it is owned as well and would otherwise be drawn
        // as merely unlocked.
        if (i == worn) {
            icon.Select();
        } else if (IsSkinBuyed(i)) {
            icon.Unlock();
        } else {
            icon.Lock();
        }
    }
}

}  // namespace Rework::UI
