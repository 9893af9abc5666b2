/*
 * Checks which skin a model wears, for the player, for opponents and for the shipped racers, and
 * which sprites the character carousel shows. SkinTest generates prefabs with numbered head and
 * body objects, spawns them and steps a frame, after which Worn turns the active flags into skin
 * indices. Skin choices are read from Prefs, so a test stores them before it spawns the model
 * concerned. RacerSkinTest does the same with the real racer prefabs, whose parts sit deep in the
 * bone hierarchy.
 */
#include <map>
#include <set>

#include "engine/core/Errors.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/shop/CharacterSpritesSwitcher.h"
#include "game/shop/SkinChanger.h"
#include "tests/support/GameContentFixture.h"

namespace Rework::testing {
namespace {

class SkinTest : public GameContentFixture {
protected:
    SkinTest() : GameContentFixture(ContentFolder::Scratch) {}

    /// A model with `heads` head and `bodies` body objects (H0.., B0..) and a skin changer of
    /// `type` listing them; `active` says which objects start active.
    engine::GameObject& Model(const std::string& type, int heads, int bodies,
                              const std::string& extraFields = "", const std::set<std::string>& active = {}) {
        std::string headRefs, bodyRefs, children;
        // Adds one object to both places it must appear in: the changer's list, as {"ref":
        // "m/H0"}, and the model's children, under the same name.
        const auto add = [&](std::string& refs, const std::string& name) {
            refs += std::string(refs.empty() ? "" : ", ") + R"({"ref": "m/)" + name + R"("})";
            // An empty `active` means that all objects start active, so a model with none active
            // cannot be asked for this way.
            children += std::string(children.empty() ? "" : ", ") + R"({"name": ")" + name +
                        R"(", "active": )" + (active.empty() || active.contains(name) ? "true" : "false") +
                        "}";
        };
        for (int i = 0; i < heads; ++i) {
            add(headRefs, "H" + std::to_string(i));
        }
        for (int i = 0; i < bodies; ++i) {
            add(bodyRefs, "B" + std::to_string(i));
        }
        const std::string path = "model" + std::to_string(_models++) + ".prefab.json";
        // The extra fields follow directly after the closing bracket of "_bodys", so the text
        // passed in must begin with a comma.
        Write(path, R"({"object": {"id": "m", "name": "M", "components": [{"type": ")" + type +
                        R"(", "fields": {"_heads": [)" + headRefs + R"(], "_bodys": [)" + bodyRefs + "]" +
                        extraFields + R"(}}], "children": [)" + children + "]}}");
        return Spawn(path);
    }

    /// Indices of the skins whose head and body are both shown; fails when only one half is.
    static std::vector<int> Worn(const engine::GameObject& model, int skins) {
        std::vector<int> worn;
        for (int i = 0; i < skins; ++i) {
            const bool head = model.FindChild("H" + std::to_string(i))->ActiveSelf();
            const bool body = model.FindChild("B" + std::to_string(i))->ActiveSelf();
            // A mismatch is reported without ending the loop, and the skin then counts by its head
            // alone. Both objects must exist, so `skins` may not exceed the shorter list.
            EXPECT_EQ(head, body) << "skin " << i;
            if (head) {
                worn.push_back(i);
            }
        }
        return worn;
    }

private:
    int _models = 0;
};

TEST_F(SkinTest, ThePlayerWearsTheStoredSkinOrSkinZero) {
    engine::GameObject& fresh = Model("PlayerSkinChanger", 4, 4);
    StepFrames(1);
    EXPECT_EQ(Worn(fresh, 4), std::vector<int>{0}) << "empty store";

    // Skin_3 is never set, so the choice is stored but not owned. Each step spawns a new model, as
    // the skin is put on when a model starts.
    engine::Prefs::SetInt("PlayerSkin", 3);
    engine::GameObject& unowned = Model("PlayerSkinChanger", 4, 4);
    StepFrames(1);
    EXPECT_EQ(Worn(unowned, 4), std::vector<int>{0}) << "a skin that is not owned is not worn";
    EXPECT_TRUE(Logged().Contains("names skin 3, which is not owned", engine::LogLevel::Warning));

    engine::Prefs::SetInt("PlayerSkin", 2);
    engine::Prefs::SetInt("Skin_2", 1);
    engine::GameObject& chosen = Model("PlayerSkinChanger", 4, 4);
    StepFrames(1);
    EXPECT_EQ(Worn(chosen, 4), std::vector<int>{2});

    // Skin 7 is owned this time, so the ownership check passes and the fallback comes from the
    // model having only skins 0 to 3.
    engine::Prefs::SetInt("PlayerSkin", 7);
    engine::Prefs::SetInt("Skin_7", 1);
    engine::GameObject& missing = Model("PlayerSkinChanger", 4, 4);
    StepFrames(1);
    EXPECT_EQ(Worn(missing, 4), std::vector<int>{0}) << "a skin the model lacks falls back to the first";
    EXPECT_TRUE(Logged().Contains("stored skin 7", engine::LogLevel::Warning));
}

TEST_F(SkinTest, TheCountIsTheShorterListAndTheRestStaysAsTheSceneLeftIt) {
    // Six heads and five bodies make five skins, so H5 belongs to none. It starts active in one
    // model and inactive in the other, and must stay so in both, while H4 and B4 do have to be
    // switched off.
    engine::GameObject& model = Model("PlayerSkinChanger", 6, 5, "", {"H4", "H5", "B4"});
    EXPECT_EQ(model.GetComponent<SkinChanger>()->SkinsCount(), 5);
    engine::GameObject& other = Model("PlayerSkinChanger", 6, 5, "", {"H0", "B0"});
    StepFrames(1);
    EXPECT_EQ(Worn(model, 5), std::vector<int>{0});
    EXPECT_TRUE(model.FindChild("H5")->ActiveSelf());
    EXPECT_FALSE(other.FindChild("H5")->ActiveSelf());
}

TEST_F(SkinTest, OpponentsDrawUniformlyWithinTheLimitLeavingThePlayersSkin) {
    struct Case {
        int skins;
        int limit;
        int models;
        int playerSkin;  // stored "PlayerSkin"; -1: none stored (the player wears skin 0)
        std::set<int> pickable;
    };
    // The pickable skins are those below the smaller of `skins` and `limit`, less the one the
    // player wears, unless that would leave none. With 12 skins, limit 10 and player 9 that is 0
    // to 8.
    const std::vector<Case> cases = {
        {4, 10, 400, -1, {1, 2, 3}},
        {4, 10, 400, 2, {0, 1, 3}},
        {12, 10, 500, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {12, 10, 500, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // the player's skin lies past the limit
        {4, 10, 400, 7, {1, 2, 3}},                         // a skin the models lack: the player wears 0
        {3, 1, 20, -1, {0}},                                // the only pickable skin is the player's
    };
    for (const Case& c : cases) {
        // Nothing is cleared between cases, so -1 adds no new choice but keeps an earlier one. The
        // last case still finds skin 7 stored, which its three-skin models lack, so the player
        // counts as wearing skin 0 there too.
        if (c.playerSkin >= 0) {
            engine::Prefs::SetInt("PlayerSkin", c.playerSkin);
            engine::Prefs::SetInt("Skin_" + std::to_string(c.playerSkin), 1);
        }
        std::vector<engine::GameObject*> models;
        // A limit of 10 is left out of the JSON, so those cases also pin the component's default;
        // the 12-skin ones would draw 10 or 11 if it were higher.
        const std::string extra = c.limit == 10 ? "" : ", \"_randomizeLimit\": " + std::to_string(c.limit);
        for (int i = 0; i < c.models; ++i) {
            models.push_back(&Model("EnemySkinChanger", c.skins, c.skins, extra));
        }
        StepFrames(1);
        std::map<int, int> seen;
        for (engine::GameObject* model : models) {
            const std::vector<int> worn = Worn(*model, c.skins);
            ASSERT_EQ(worn.size(), 1u);
            ++seen[worn.front()];
            model->SetActive(false);
        }
        const std::string label = std::to_string(c.skins) + " skins, limit " + std::to_string(c.limit) +
                                  ", player " + std::to_string(c.playerSkin);
        // Equal sizes here and membership in the loop together prove that the drawn set is exactly
        // the pickable one.
        EXPECT_EQ(seen.size(), c.pickable.size()) << label;
        for (const auto& [skin, count] : seen) {
            EXPECT_TRUE(c.pickable.contains(skin)) << label << ": skin " << skin;
            const double expected = static_cast<double>(c.models) / static_cast<double>(c.pickable.size());
            // The draw is random, so the margin is wide: 400 models over 3 skins expect 133.3 each
            // and accept about 85 to 182. The added 2 matters most where the expected count is
            // small.
            EXPECT_NEAR(count, expected, expected * 0.35 + 2) << label << ": skin " << skin;
        }
    }
}

TEST_F(SkinTest, AnOpponentThatDoesNotRandomizeKeepsItsSkins) {
    // H2 and B1 belong to different skins, so putting on any skin would change the picture. Worn
    // cannot be used here, as it fails on such a mixed pair.
    engine::GameObject& model =
        Model("EnemySkinChanger", 3, 3, ", \"_randomizeAtStart\": false", {"H2", "B1"});
    StepFrames(1);
    EXPECT_TRUE(model.FindChild("H2")->ActiveSelf());
    EXPECT_TRUE(model.FindChild("B1")->ActiveSelf());
    EXPECT_FALSE(model.FindChild("H0")->ActiveSelf());
    EXPECT_FALSE(model.FindChild("B2")->ActiveSelf());
}

TEST_F(SkinTest, TheCarouselShowsNeighboursAndWrapsAtBothEnds) {
    // The loader ignores path and text and returns a one-pixel texture, so the files written below
    // need no real image data.
    GetEngine().Assets().RegisterLoader(
        ".tex", [](engine::AssetDatabase&, const std::string&, const std::string&) {
            return std::make_shared<engine::Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
        });
    std::string sprites;
    for (int i = 0; i < 5; ++i) {
        Write("p" + std::to_string(i) + ".tex", "x");
        sprites += std::string(i ? ", " : "") + R"({"asset": "p)" + std::to_string(i) + R"(.tex"})";
    }
    const std::string image = R"("components": [{"type": "engine.RectTransform"}, {"type": "engine.Image"}])";
    Write("carousel.prefab.json", R"({"object": {"id": "c", "name": "Carousel", "components": [
        {"type": "CharacterSpritesSwitcher", "fields": {"_leftSprite": {"ref": "c/L"}, "_centerSprite": {"ref": "c/C"},
         "_rightSprite": {"ref": "c/R"}, "_sprites": [)" +
                                      sprites + R"(]}}],
        "children": [{"name": "L", )" +
                                      image + R"(}, {"name": "C", )" + image + R"(}, {"name": "R", )" +
                                      image + "}]}}");
    engine::GameObject& carousel = Spawn("carousel.prefab.json");
    auto& switcher = *carousel.GetComponent<CharacterSpritesSwitcher>();
    const auto shown = [&](const char* image) {
        const auto& sprite = carousel.FindChild(image)->GetComponent<engine::Image>()->Sprite();
        // Turns "p3.tex" into 3: the first letter is cut off and stoi stops at the dot. An image
        // without a sprite gives -1, which matches no expected index.
        return sprite ? std::stoi(sprite->Path().substr(1)) : -1;
    };
    // Index 0 takes its left neighbour from the end, 4 its right one from the start, and 2 needs
    // no wrap. It comes last because the check after the refused calls expects 2 to be still in
    // the centre.
    const struct { int current, left, center, right; } cases[] = {{0, 4, 0, 1}, {4, 3, 4, 0}, {2, 1, 2, 3}};
    for (const auto& c : cases) {
        // Bound to UI controls by name, as buttons call it.
        ASSERT_TRUE(GetEngine().Types().InvokeMethod(
            switcher, "SwitchSprites",
            engine::MethodArgument{engine::MethodArgument::Kind::Int, 0, c.current, {}}));
        EXPECT_EQ(shown("L"), c.left) << c.current;
        EXPECT_EQ(shown("C"), c.center) << c.current;
        EXPECT_EQ(shown("R"), c.right) << c.current;
    }
    EXPECT_THROW(switcher.SwitchSprites(5), engine::ArgumentOutOfRangeError);
    EXPECT_THROW(switcher.SwitchSprites(-1), engine::ArgumentOutOfRangeError);
    EXPECT_EQ(shown("C"), 2) << "a refused index changes nothing";
}

}  // namespace
}  // namespace Rework::testing

namespace Rework::testing {
namespace {

class RacerSkinTest : public GameContentFixture {
protected:
    /// Indices of the racer's shown skins, checking that heads and bodies agree.
    static std::vector<int> Worn(const engine::GameObject& model) {
        std::vector<int> worn;
        for (int i = 0; i < 10; ++i) {
            const std::string index = std::to_string(i);
            // Heads hang under the head bone and bodies under the chest, so the paths must follow
            // any change to the skeleton.
            const engine::GameObject* head =
                model.FindChild("Racer/Hips/Spine/Chest/Neck/Head/Skin" + index + "Head");
            const engine::GameObject* body = model.FindChild("Racer/Hips/Spine/Chest/Skin" + index + "Body");
            EXPECT_TRUE(head && body) << "skin " << i;
            if (head && body && head->ActiveSelf()) {
                EXPECT_TRUE(body->ActiveSelf()) << "skin " << i;
                worn.push_back(i);
            }
        }
        return worn;
    }
};

TEST_F(RacerSkinTest, TheRacerModelsCarryTenSkinsAndWearOne) {
    engine::Prefs::SetInt("PlayerSkin", 3);
    engine::Prefs::SetInt("Skin_3", 1);
    engine::GameObject& player = Spawn("prefabs/racer-player.prefab.json");
    engine::GameObject& enemy = Spawn("prefabs/racer-enemy.prefab.json");
    EXPECT_EQ(player.GetComponent<SkinChanger>()->SkinsCount(), 10);
    StepFrames(1);
    EXPECT_EQ(Worn(player), std::vector<int>{3});
    // Only the number of skins is checked, as the test does not fix which one the opponent wears.
    EXPECT_EQ(Worn(enemy).size(), 1u);
}

}  // namespace
}  // namespace Rework::testing
