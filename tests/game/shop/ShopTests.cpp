/*
 * Checks the skin shop by what it stores, what it shows and how it answers taps and presses.
 * ShopTest generates a shop prefab as JSON, spawns it and runs one frame; its tests then act
 * through icons and buttons and read the outcome from Prefs and from the active flags and texts of
 * the shop's objects. Values a shop should start from go into Prefs before Open. StoreOpenerTest
 * boots small scenes instead and follows the way from a level into the shop and back, stepping
 * frames until each load is done.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Scene.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/frame/LevelLoader.h"
#include "game/shop/ShopSetup.h"
#include "game/shop/StoreOpener.h"
#include "tests/support/GameContentFixture.h"
#include "tests/support/SoundsPlayed.h"

namespace Rework::testing {
namespace {

using engine::Prefs;
using UI::CharacterIcon;
using UI::ShopSetup;

// Anchors and pivot sit at the left middle, so an icon's anchored x is the distance from its
// parent's left edge to its own. The child names matter: the refs go through them, and Markers()
// looks up three of them by name.
constexpr const char* IconPrefab = R"({"object": {"id": "icon", "components": [
  {"type": "engine.RectTransform", "fields": {"_anchorMin": [0, 0.5], "_anchorMax": [0, 0.5], "_pivot": [0, 0.5]}},
  {"type": "engine.Image"},
  {"type": "Rework.UI.CharacterIcon", "fields": {"_selfRect": {"ref": "icon"}, "_characterImage": {"ref": "icon/Picture"},
    "_lockedImage": {"ref": "icon/Locked"}, "_unlockedImage": {"ref": "icon/Unlocked"}, "_selectedImage": {"ref": "icon/Selected"}}}],
  "children": [{"name": "Picture", "components": [{"type": "engine.RectTransform"}, {"type": "engine.Image"}]},
    {"name": "Locked"}, {"name": "Unlocked"}, {"name": "Selected"}]}})";

/// A shop of `skins` skins priced 0, 100, 200, ... with a strip 100 units tall.
std::string Shop(int skins, int prices, int previewSkins) {
    // The counts are separate so that a test can make the lists disagree, as Open(5, 4, 5) does
    // with one price too few. A count of 0 leaves its list empty, because the comma goes in front
    // of the entries after the first.
    std::string sprites, costs, heads, bodys, parts;
    for (int i = 0; i < skins; ++i) {
        sprites += std::string(i ? ", " : "") + R"({"asset": "sprites/coin.png"})";
    }
    for (int i = 0; i < prices; ++i) {
        costs += (i ? ", " : "") + std::to_string(100 * i);
    }
    for (int i = 0; i < previewSkins; ++i) {
        const std::string n = std::to_string(i);
        // The raw literals are cut around the number: n = 2 gives {"ref": "shop/Preview/H2"},
        // which has to match a name added to parts below.
        heads += std::string(i ? ", " : "") + R"({"ref": "shop/Preview/H)" + n + R"("})";
        bodys += std::string(i ? ", " : "") + R"({"ref": "shop/Preview/B)" + n + R"("})";
        parts += std::string(i ? ", " : "") + R"({"name": "H)" + n + R"("}, {"name": "B)" + n + R"("})";
    }
    // Price starts out red, so a white price after a tap shows that the colour was set at run
    // time. Content is stretched over the strip's height with a size delta of 0, so it is 100
    // tall, while its width starts at 0 and has to come from the layout under test.
    return R"({"object": {"id": "shop", "components": [{"type": "engine.Canvas"},
      {"type": "Rework.UI.ShopSetup", "fields": {"_charactersScrollView": {"ref": "shop/Strip"}, "_coins": {"ref": "shop/Wallet"},
        "_storeSkinChanger": {"ref": "shop/Preview"}, "_buyButton": {"ref": "shop/Buy"}, "_selectButton": {"ref": "shop/Select"},
        "_characterSprites": [)" +
           sprites + R"(], "_costs": [)" + costs + R"(]}}],
      "children": [
        {"name": "Wallet", "components": [{"type": "Coins"}, {"type": "engine.Text"}]},
        {"name": "Preview", "components": [{"type": "StoreSkinChanger", "fields": {"_heads": [)" +
           heads + R"(], "_bodys": [)" + bodys + R"(]}}], "children": [)" + parts + R"(]},
        {"name": "Strip", "components": [{"type": "engine.RectTransform", "fields": {"_sizeDelta": [600, 100]}},
          {"type": "Rework.UI.CharactersScrollView", "fields": {"_characterIconPrefab": {"asset": "icon.prefab.json"},
            "_contentRectTransform": {"ref": "shop/Strip/Content"}}}],
          "children": [{"name": "Content", "components": [{"type": "engine.RectTransform", "fields": {
            "_anchorMin": [0, 0], "_anchorMax": [0, 1], "_pivot": [0, 0.5], "_sizeDelta": [0, 0]}}]}]},
        {"name": "Buy", "components": [{"type": "engine.Image"}, {"type": "engine.Button"},
          {"type": "BuyButton", "fields": {"_button": {"ref": "shop/Buy"}, "_costText": {"ref": "shop/Buy/Price"},
            "_costAnimator": {"ref": "shop/Buy/Price"}}}],
          "children": [{"name": "Price", "components": [{"type": "engine.Text", "fields": {"_color": [1, 0, 0]}},
            {"type": "engine.Animator", "fields": {"_controller": {"asset": "anim/price.controller.json"}}}]}]},
        {"name": "Select", "components": [{"type": "engine.Image"}, {"type": "engine.Button"},
          {"type": "SelectButton", "fields": {"_button": {"ref": "shop/Select"}, "_text": {"ref": "shop/Select/Label"}}}],
          "children": [{"name": "Label", "components": [{"type": "engine.Text"}]}]}]}})";
}

class ShopTest : public GameContentFixture {
protected:
    // The coin sprite and the price animation are not written here, so the shipped content has to
    // be reachable too. The icon prefab is written once, as the generated shops share its file
    // name.
    ShopTest() : GameContentFixture(ContentFolder::ScratchBesideShipped) {
        engine::AnalyticsSdk::Get().Initialize();
        Write("icon.prefab.json", IconPrefab);
    }

    /// Opens a shop and runs its first frame.
    ShopSetup& Open(int skins = 5, int prices = 5, int previewSkins = 5) {
        // A new number per call keeps a second Open in one test from overwriting the first shop's
        // file.
        const std::string path = "shop" + std::to_string(_shops++) + ".prefab.json";
        Write(path, Shop(skins, prices, previewSkins));
        _shop = &Spawn(path);
        StepFrames(1);
        return *_shop->GetComponent<ShopSetup>();
    }
    // The path must name an existing child, with slashes between levels, since the result is
    // dereferenced unchecked.
    engine::GameObject& Part(const std::string& path) { return *_shop->FindChild(path); }
    CharacterIcon& Icon(int i) { return *Icons()[static_cast<std::size_t>(i)]; }
    const std::vector<engine::Ref<CharacterIcon>>& Icons() {
        return Part("Strip").GetComponent<UI::CharactersScrollView>()->Icons();
    }
    /// The marker each icon shows: L(ocked), U(nlocked), S(elected), ? for none or several.
    std::string Markers() {
        std::string shown;
        for (const auto& icon : Icons()) {
            const engine::GameObject& o = icon->GetGameObject();
            const bool l = o.FindChild("Locked")->ActiveSelf();
            const bool u = o.FindChild("Unlocked")->ActiveSelf();
            const bool s = o.FindChild("Selected")->ActiveSelf();
            // The flags add up as integers, so a sum of 1 means exactly one marker. Locked and
            // Selected together make 2 and none makes 0; both read as '?', which lets a string
            // comparison catch them.
            shown += (l + u + s) != 1 ? '?' : l ? 'L' : u ? 'U' : 'S';
        }
        return shown;
    }
    /// Which preview parts are shown, e.g. "H2B2".
    std::string Preview() {
        std::string shown;
        for (const auto& child : Part("Preview").Children()) {
            if (child->ActiveSelf()) {
                shown += child->Name();
            }
        }
        return shown;
    }
    void Tap(int icon) {
        // The positions stay at their defaults here, unlike in the drag test, which sets press and
        // release 300 units apart.
        engine::PointerEventData tap;
        Icon(icon).OnPointerClick(tap);
    }
    bool BuyShown() { return Part("Buy").ActiveSelf(); }
    bool SelectShown() { return Part("Select").ActiveSelf(); }
    std::string Price() { return Part("Buy/Price").GetComponent<engine::Text>()->GetText(); }
    std::string SelectText() { return Part("Select/Label").GetComponent<engine::Text>()->GetText(); }
    bool SelectInteractable() { return Part("Select").GetComponent<engine::Button>()->Interactable(); }
    void Press(const std::string& button) { Part(button).GetComponent<engine::Button>()->Press(); }

private:
    // The shop opened last, which Part and the helpers built on it read; null until Open has run.
    engine::GameObject* _shop = nullptr;
    int _shops = 0;
};

TEST_F(ShopTest, AFirstStartOwnsAndWearsSkinZero) {
    Open();
    EXPECT_EQ(Prefs::GetInt("Skin_0", -1), 1);
    // The fallback of -1 tells a stored 0 from a missing key, so this proves that the choice of
    // skin 0 was written.
    EXPECT_EQ(Prefs::GetInt("PlayerSkin", -1), 0);
    EXPECT_EQ(Markers(), "SLLLL");
    EXPECT_FALSE(BuyShown());
    EXPECT_TRUE(SelectShown());
    EXPECT_EQ(SelectText(), "Selected");
    EXPECT_FALSE(SelectInteractable());
    EXPECT_EQ(Preview(), "H0B0");
    EXPECT_EQ(Part("Wallet").GetComponent<engine::Text>()->GetText(), "0");
}

TEST_F(ShopTest, TheStripLaysOutSquareIconsAsTallAsItWithTheirGaps) {
    Open();
    ASSERT_EQ(Icons().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const engine::RectTransform& rect = *Icon(i).Rect();
        // Icons are 100 wide, so a step of 120 leaves a gap of 20: icon 3 starts at 360.
        EXPECT_FLOAT_EQ(rect.AnchoredPosition().x, 120.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(rect.Rect().width, 100);
        EXPECT_FLOAT_EQ(rect.Rect().height, 100);
    }
    // Five steps of 120 make 600, one gap per icon; gaps only between the icons would give 580.
    // The strip itself is 600 wide here as well.
    EXPECT_FLOAT_EQ(Part("Strip/Content").GetComponent<engine::RectTransform>()->Rect().width, 600);
}

TEST_F(ShopTest, ViewingAnUnownedSkinShowsItsPriceAndAFailedPurchaseChangesNothing) {
    // One coin less than skin 2 costs.
    Prefs::SetInt("PlayerCoins", 199);
    Open();
    Tap(2);
    EXPECT_TRUE(BuyShown());
    EXPECT_FALSE(SelectShown());
    EXPECT_EQ(Price(), "200");
    EXPECT_EQ(Part("Buy/Price").GetComponent<engine::Text>()->GetColor(), engine::Color::White());
    EXPECT_EQ(Preview(), "H2B2");
    EXPECT_EQ(Markers(), "SLLLL") << "viewing changes no marker";

    Press("Buy");
    StepFrames(1);
    EXPECT_TRUE(Part("Buy/Price")
                    .GetComponent<engine::Animator>()
                    ->GetCurrentAnimatorStateInfo(0)
                    .IsName("LowBalance"));
    EXPECT_EQ(TimesPlayed(SoundCue::LowBalance), 1) << "the low-balance cue plays with the shake";
    EXPECT_EQ(TimesPlayed(SoundCue::Purchase), 0);
    EXPECT_EQ(Prefs::GetInt("PlayerCoins"), 199);
    // HasKey also catches a key written with 0, which GetInt could not tell from a missing one.
    EXPECT_FALSE(Prefs::HasKey("Skin_2"));
    EXPECT_EQ(Prefs::GetInt("PlayerSkin"), 0);
    EXPECT_EQ(Markers(), "SLLLL");
    EXPECT_TRUE(BuyShown());
}

TEST_F(ShopTest, APurchaseWithExactlyEnoughCoinsLeavesZeroAndWearsTheSkin) {
    Prefs::SetInt("PlayerCoins", 300);
    Open();
    Tap(3);
    // No frame is stepped before the checks, so coins, ownership, worn skin and display must all
    // be updated within the press itself.
    Press("Buy");
    EXPECT_EQ(Prefs::GetInt("PlayerCoins", -1), 0);
    EXPECT_EQ(Prefs::GetInt("Skin_3"), 1);
    EXPECT_EQ(Prefs::GetInt("PlayerSkin"), 3);
    EXPECT_EQ(Part("Wallet").GetComponent<engine::Text>()->GetText(), "0");
    EXPECT_FALSE(BuyShown());
    EXPECT_TRUE(SelectShown());
    EXPECT_EQ(SelectText(), "Selected");
    EXPECT_FALSE(SelectInteractable());
    // Skin 0 was worn until now; it stays owned and so drops from S to U, not to L.
    EXPECT_EQ(Markers(), "ULLSL");
}

TEST_F(ShopTest, SelectingAnOwnedSkinMovesTheSelectedMarker) {
    Prefs::SetInt("Skin_0", 1);
    Prefs::SetInt("Skin_4", 1);
    Prefs::SetInt("Skin_1", 2);  // only exactly 1 counts as owned
    Open();
    // No worn skin is stored, so skin 0 has the S. Skin 4 is owned but not worn, and skin 1 stays
    // locked despite its stored 2.
    EXPECT_EQ(Markers(), "SLLLU");
    Tap(1);
    EXPECT_TRUE(BuyShown()) << "a stored 2 is not owned";
    Tap(4);
    EXPECT_TRUE(SelectShown());
    EXPECT_EQ(SelectText(), "Select");
    EXPECT_TRUE(SelectInteractable());
    Press("Select");
    EXPECT_EQ(Prefs::GetInt("PlayerSkin"), 4);
    EXPECT_EQ(SelectText(), "Selected");
    EXPECT_FALSE(SelectInteractable());
    EXPECT_EQ(Markers(), "ULLLS");
    EXPECT_EQ(Preview(), "H4B4");
}

TEST_F(ShopTest, ADragOfTheStripThatEndsOnAnIconIsNoTap) {
    Open();
    engine::PointerEventData drag;
    // Press and release lie 300 units apart. Skin 2 is not owned, so a click taken as a tap would
    // have shown the buy button and H2B2.
    drag.pressPosition = {100, 500};
    drag.position = {400, 500};
    Icon(2).OnPointerClick(drag);
    EXPECT_FALSE(BuyShown());
    EXPECT_EQ(Preview(), "H0B0");
}

TEST_F(ShopTest, ADamagedStoreOpensOnSkinZeroInsteadOfFailing) {
    Prefs::SetInt("PlayerSkin", 42);
    // Five sprites but four prices: the shop offers the smaller count, and Markers() below has
    // four letters. Skin 42 has no ownership key, so the stored choice is dropped as well.
    ShopSetup& shop = Open(5, 4, 5);
    EXPECT_EQ(shop.SkinsCount(), 4) << "the sprite without a price is not offered";
    EXPECT_TRUE(Logged().Contains("offering 4", engine::LogLevel::Warning));
    EXPECT_TRUE(Logged().Contains("names skin 42, which is not owned", engine::LogLevel::Warning));
    EXPECT_EQ(Prefs::GetInt("PlayerSkin"), 0);
    EXPECT_EQ(Prefs::GetInt("Skin_0"), 1);
    EXPECT_EQ(Markers(), "SLLL");
    EXPECT_EQ(Preview(), "H0B0");
}

// A worn skin the store does not own is not given away, whether skin 0 is owned yet or not.
TEST_F(ShopTest, AStoredSkinThatIsNotOwnedReadsAsSkinZero) {
    for (const bool ownsSkinZero : {false, true}) {
        SCOPED_TRACE(ownsSkinZero ? "skin 0 owned" : "first start");
        // The first pass leaves Skin_0 and PlayerSkin behind, and the second must not start from
        // them.
        Prefs::DeleteAll();
        if (ownsSkinZero) {
            Prefs::SetInt("Skin_0", 1);
        }
        // The bool counts as 0 or 1, so the first pass stores skin 3 and the second skin 2. That
        // is why the ownership check below adds up both keys.
        Prefs::SetInt("PlayerSkin", 3 - ownsSkinZero);
        Open();
        EXPECT_TRUE(Logged().Contains("which is not owned; wearing skin 0", engine::LogLevel::Warning));
        EXPECT_EQ(Prefs::GetInt("PlayerSkin", -1), 0);
        EXPECT_EQ(Prefs::GetInt("Skin_0"), 1);
        EXPECT_EQ(Prefs::GetInt("Skin_3") + Prefs::GetInt("Skin_2"), 0) << "given away";
        EXPECT_EQ(Markers(), "SLLLL");
        EXPECT_EQ(Preview(), "H0B0");
    }
}

/// Scratch content: a boot scene with the loader, two levels with a shop opener, and a shop.
class StoreOpenerTest : public GameContentFixture {
protected:
    StoreOpenerTest() : GameContentFixture(ContentFolder::Scratch) {
        // Both levels share one text and differ only by file name. The Marker object carries the
        // state that shows whether a level was reloaded.
        const std::string level = R"({"objects": [{"name": "Marker"}, {"id": "opener", "components": [
          {"type": "StoreOpener", "fields": {"_shopScene": "scenes/shop.scene.json"}}]}]})";
        Write("scenes/level1.scene.json", level);
        Write("scenes/level2.scene.json", level);
        Write("scenes/shop.scene.json",
              R"({"objects": [{"id": "opener", "components": [{"type": "StoreOpener"}]}]})");
        // The order sets the index: level_index 1 means level2.
        Write("levels.asset.json", R"({"type": "LevelsContainer", "fields": {"_scenesForPreload": [],
          "_levels": ["scenes/level1.scene.json", "scenes/level2.scene.json"]}})");
        Write("scenes/boot.scene.json",
              R"({"objects": [{"name": "Loader", "components": [{"type": "LevelLoader",
          "fields": {"_levelsContainer": {"asset": "levels.asset.json"}}}]}]})");
    }
    // Loading is asynchronous, so this steps up to 60 frames and stops early once the scene is
    // active. The return type must stay void for ASSERT_EQ to compile.
    void WaitFor(const std::string& scene) {
        for (int i = 0; i < 60 && Active() != scene; ++i) {
            StepFrames(1);
        }
        ASSERT_EQ(Active(), scene);
    }
    std::string Active() {
        const engine::Scene* scene = GetEngine().Scenes().ActiveScene();
        return scene != nullptr ? scene->Name() : "";
    }
    // Looked up afresh on each call, because the opener belongs to the active scene and a
    // reference would not outlive a scene change.
    StoreOpener& Opener() {
        return *GetEngine().Scenes().ActiveScene()->Find("opener")->GetComponent<StoreOpener>();
    }
};

TEST_F(StoreOpenerTest, TheShopReplacesTheLevelAndBackReloadsItFromItsStart) {
    Prefs::SetInt("level_index", 1);
    GetEngine().Scenes().LoadSceneAsync("scenes/boot.scene.json");
    WaitFor("level2");
    GetEngine().Scenes().ActiveScene()->Find("Marker")->SetActive(false);  // the level's state
    Opener().IntoStore();
    WaitFor("shop");
    // The level is gone while the shop is up, so the way back has to rely on the loader, which
    // still knows index 1.
    EXPECT_EQ(GetEngine().Scenes().GetSceneByName("level2"), nullptr);
    EXPECT_EQ(LevelLoader::Instance()->CurrentLevelIndex(), 1);
    Opener().BackToLevel();
    WaitFor("level2");
    EXPECT_TRUE(GetEngine().Scenes().ActiveScene()->Find("Marker")->ActiveSelf()) << "a fresh copy";
    EXPECT_EQ(Prefs::GetInt("level_index"), 1);
}

}  // namespace
}  // namespace Rework::testing
