/*
 * Loads the clip behind every sound cue from the game's content and checks its shape, then counts
 * the cues set off by a button press and by a payment. The counts are running totals, so a silent
 * step shows as a number that stays the same.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioService.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "game/shop/Coins.h"
#include "game/sound/GameSounds.h"
#include "tests/support/GameContentFixture.h"
#include "tests/support/SoundsPlayed.h"

namespace {

using Rework::GameSounds;
using Rework::SoundCue;
using Rework::testing::TimesPlayed;

class SoundCueTests : public Rework::testing::GameContentFixture {};

TEST_F(SoundCueTests, EveryCueHasItsOwnShortMonoClipInTheContent) {
    std::set<std::string> clips;
    for (SoundCue cue : GameSounds::All()) {
        const std::string path = GameSounds::ClipOf(cue);
        // insert returns false in second when the path is already in the set, which is how two
        // cues sharing one clip are caught.
        EXPECT_TRUE(clips.insert(path).second) << path << " serves two cues";
        std::string error;
        auto clip = GetEngine().Assets().LoadAs<engine::AudioClip>(path, &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->Channels(), 1) << path << ": 3D sounds need one channel";
        EXPECT_GT(clip->Length(), 0.02) << path;
        EXPECT_LT(clip->Length(), 2.0) << path;
    }
    // The total is fixed, so adding or removing a cue means changing this number too.
    EXPECT_EQ(clips.size(), 20u);
}

TEST_F(SoundCueTests, EveryButtonPressTicksWhileTheUiSoundsAreOn) {
    engine::GameObject& ui = CreateObject("Audio");
    auto& sounds = ui.AddComponent<Rework::UiSounds>();
    auto& button = CreateObject("Button").AddComponent<engine::Button>();
    button.Press();
    EXPECT_EQ(TimesPlayed(SoundCue::UiTap), 1);
    sounds.SetEnabled(false);
    button.Press();
    EXPECT_EQ(TimesPlayed(SoundCue::UiTap), 1);
}

// A payment sounds the purchase; a refused one is silent here: the shop's buy button sounds the low
// balance (ShopTests), whether or not the wallet was asked.
TEST_F(SoundCueTests, APaymentSoundsThePurchase) {
    // Thirty coins pay for one purchase of 20 and leave 10, so the second TryBuy has to be
    // refused.
    engine::Prefs::SetInt(Coins::PlayerCoinsPref, 30);
    auto& coins = CreateObject("Coins").AddComponent<Coins>();
    StepFrames(1);
    EXPECT_TRUE(coins.TryBuy(20));
    EXPECT_FALSE(coins.TryBuy(20));
    EXPECT_EQ(TimesPlayed(SoundCue::Purchase), 1);
    EXPECT_EQ(TimesPlayed(SoundCue::LowBalance), 0);
}

}  // namespace
