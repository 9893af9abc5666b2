#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "game/shop/BuyButton.h"
#include "game/shop/CharactersScrollView.h"
#include "game/shop/Coins.h"
#include "game/shop/SelectButton.h"
#include "game/shop/SkinData.h"
#include "game/shop/StoreSkinChanger.h"

namespace Rework::UI {

/// The skin shop's logic and composition root. It builds one icon per skin, owns the stored
/// state of skins ("Skin_" + index is 1 when owned, "PlayerSkin" the worn one) and answers the
/// icons and the two action buttons. A first start owns and wears skin 0 free of charge.
class ShopSetup : public engine::Component {
public:
    static constexpr const char* SkinPrefix = "Skin_";
    static constexpr const char* PlayerSkin = SkinChanger::PlayerSkinPref;

    /// The preference key of skin `skinID`: "Skin_" and the index in decimal.
    static std::string SkinKey(int skinID) { return SkinPrefix + std::to_string(skinID); }
    /// The stored value under the skin's key is exactly 1.
    static bool IsSkinBuyed(int skinID);

    /// The number of skins offered: one per icon sprite that has a price and preview parts.
    int SkinsCount() const { return static_cast<int>(_bindedIcons.size()); }
    /// The price of offered skin `skinID`. [Limit: 0..SkinsCount() - 1]
    int SkinCost(int skinID) const;
    /// The icon strip, icons in skin order.
    CharactersScrollView* ScrollView() const { return _charactersScrollView.Get(); }
    /// The skin being viewed; none before the shop was created.
    const std::optional<SkinData>& CurrentSkin() const { return _currentSkin; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<ShopSetup>& type);

private:
    static void BuySkin(int skinID);
    static bool IsPlayerSkin(int skinID);
    static void SetPlayerSkin(int skinID);

    void RequireReferences() const;
    int OfferedSkins() const;
    int WornSkin() const;
    void OnIconClicked(CharacterIcon& icon);
    void OnBuyClicked();
    void OnSelectButton();
    void UpdateIcons();
    void ShowSelectButton(bool worn);
    /// The viewed skin's name, and how many coins its price lacks when it is not owned.
    void DescribeViewedSkin();

    engine::Ref<CharactersScrollView> _charactersScrollView;
    engine::Ref<::Coins> _coins;
    engine::Ref<StoreSkinChanger> _storeSkinChanger;
    engine::Ref<BuyButton> _buyButton;
    engine::Ref<SelectButton> _selectButton;
    /// One icon picture per skin.
    std::vector<std::shared_ptr<engine::Texture>> _characterSprites;
    /// Price per skin, coins, in the same order.
    std::vector<int> _costs;
    /// Name per skin, in the same order; shown on `_nameText`.
    std::vector<std::string> _skinNames;
    engine::Ref<engine::Text> _nameText;
    /// "N more coins" for a skin the balance cannot buy yet; empty otherwise.
    engine::Ref<engine::Text> _needText;
    std::unordered_map<const CharacterIcon*, SkinData> _bindedIcons;
    std::optional<SkinData> _currentSkin;
};

}  // namespace Rework::UI
