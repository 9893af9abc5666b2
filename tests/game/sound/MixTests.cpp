#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/body/CharacterEffects.h"
#include "game/sound/GameSounds.h"
#include "tests/support/GameContentFixture.h"

namespace {

using engine::AudioGroup;
using engine::AudioService;
using engine::Vector3;
using Rework::GameSounds;
using Rework::SoundCue;

// Clamped to +-60 dB (one channel silent).
double Decibels(double ratio) {
    return std::clamp(20 * std::log10(std::max(ratio, 1e-9)), -60.0, 60.0);
}

/// The game's real clips and music on OpenAL Soft's loopback mixer, heard as in a race: the
/// camera 9 m behind and 6 m above the player, hearing at the player's hips.
class MixTests : public Rework::testing::GameContentFixture {
protected:
    void SetUp() override {
        std::string error;
        if (!Audio().Open(engine::AudioOutput::Loopback, error)) {
            GTEST_SKIP() << "no loopback device: " << error;
        }
        engine::GameObject& hips = CreateObject("Hips");
        hips.GetTransform().SetPosition({0, 0.75f, 0});
        engine::GameObject& camera = CreateObject("Camera");
        camera.GetTransform().SetPosition({0, 7, -9});
        camera.GetTransform().LookAt({0, 0.75f, 0});
        camera.AddComponent<engine::AudioListener>().SetEars(&hips.GetTransform());
        GameSounds::Preload();
    }
    AudioService& Audio() { return AudioService::Get(); }

    /// The mix of the next `seconds`, stereo, frame by frame as the game steps it.
    std::vector<float> Render(double seconds) {
        std::vector<float> all;
        std::vector<float> frame;
        const auto frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            StepFrames(1);
            Audio().RenderLoopback(AudioService::LoopbackRate / 60, frame);
            all.insert(all.end(), frame.begin(), frame.end());
        }
        return all;
    }
    /// Root mean square of `mix`, both channels or one (0 left, 1 right).
    static double Rms(const std::vector<float>& mix, int channel = -1) {
        double sum = 0;
        std::size_t count = 0;
        for (std::size_t i = 0; i < mix.size(); ++i) {
            if (channel < 0 || static_cast<int>(i % 2) == channel) {
                sum += static_cast<double>(mix[i]) * mix[i];
                ++count;
            }
        }
        return count == 0 ? 0 : std::sqrt(sum / static_cast<double>(count));
    }
    /// The loudest 50 ms of `mix`: how loud a short cue is heard.
    static double PeakShortRms(const std::vector<float>& mix) {
        const std::size_t window = AudioService::LoopbackRate / 20 * 2;
        double best = 0;
        for (std::size_t start = 0; start + window <= mix.size(); start += window / 4) {
            best = std::max(best, Rms({mix.begin() + static_cast<std::ptrdiff_t>(start),
                                       mix.begin() + static_cast<std::ptrdiff_t>(start + window)}));
        }
        return best;
    }

    struct Heard {
        double cue;    // the cue's loudest 50 ms alone
        double music;  // the music under it (ducked if the cue ducks it)
    };
    /// Plays `play` twice over the world's music, once with only the music heard and once with
    /// only the effects, and measures both over the cue's length (at least 0.3 s).
    template <class Play>
    Heard Measure(SoundCue cue, Play&& play) {
        const double seconds = std::max(0.3, Audio().LoadClip(GameSounds::ClipOf(cue))->Length());
        Audio().SetVolume(AudioGroup::Effects, 0);
        Audio().SetVolume(AudioGroup::Music, 1);
        play();
        const double music = Rms(Render(seconds));
        Render(1.5);  // the duck lets go
        Audio().SetVolume(AudioGroup::Effects, 1);
        Audio().SetVolume(AudioGroup::Music, 0);
        play();
        const double alone = PeakShortRms(Render(seconds));
        Audio().SetVolume(AudioGroup::Music, 1);
        Render(1.5);
        return {alone, music};
    }
};

// Each cue as a race plays it, where it plays it: above the music it plays against. The player's
// own moments duck the music; the figures are the ones docs/sound.md lists.
TEST_F(MixTests, EveryRaceCueIsHeardAboveTheMusic) {
    std::string error;
    ASSERT_TRUE(Audio().PlayMusic("sounds/music-meadow.wav", true, error)) << error;
    Render(8);  // into the melody
    const double music = Rms(Render(4));
    ASSERT_GT(music, 0.005);
    struct Case {
        const char* name;
        SoundCue cue;
        Vector3 at;      // from the player's feet
        bool flat;       // unpositioned (UI and count)
        float volume;    // as the game plays it
        bool ducks;      // the player's own moment: the music ducks under it
        double minimum;  // dB over the music
    };
    const Case cases[] = {
        {"own footstep",
         SoundCue::Footstep,
         {0, 0, 0},
         false,
         Rework::CharacterEffects::FootstepVolume,
         false,
         6},
        {"racer's footstep 2.5 m aside",
         SoundCue::Footstep,
         {2.5f, 0, 0.5f},
         false,
         Rework::CharacterEffects::FootstepVolume,
         false,
         3},
        {"jump", SoundCue::Jump, {0, 0.5f, 0}, false, 1, false, 6},
        {"landing", SoundCue::Landing, {0, 0, 0}, false, 1, false, 6},
        {"own knock-down", SoundCue::KnockDown, {0, 0.5f, 0}, false, 1, true, 10},
        {"get-up", SoundCue::GetUp, {0, 0.5f, 0}, false, 0.7f, false, 3},
        {"own fall", SoundCue::Fall, {0, -1, 0}, false, 1, true, 10},
        {"bumper 2 m aside", SoundCue::Bumper, {2, 0.5f, 1}, false, 1, false, 6},
        {"sweeper 1.5 m aside", SoundCue::SweeperHit, {1.5f, 1, 0}, false, 1, false, 6},
        {"cannon 6 m aside, 8 m ahead", SoundCue::CannonShot, {6, 1, 8}, false, 1, false, 3},
        {"fruit 1 m away", SoundCue::FruitSplat, {1, 0.3f, 0}, false, 1, false, 6},
        {"count", SoundCue::Countdown, {}, true, 1, false, 6},
        {"start", SoundCue::Go, {}, true, 1, false, 6},
        {"overtake", SoundCue::Overtake, {}, true, 0.8f, false, 3},
        {"finish 3 m ahead", SoundCue::Finish, {0, 1, 3}, false, 1, false, 6},
    };
    std::printf("music: %.1f dBFS RMS\ncue | dB over the music\n", Decibels(music));
    for (const Case& c : cases) {
        const Heard heard = Measure(c.cue, [&] {
            if (c.flat) {
                GameSounds::Play(c.cue, c.volume);
            } else {
                GameSounds::PlayAt(c.cue, c.at, c.volume);
            }
            if (c.ducks) {
                GameSounds::DuckMusic(0.8);
            }
        });
        const double over = Decibels(heard.cue / heard.music);
        std::printf("%s | %+.1f\n", c.name, over);
        EXPECT_GE(over, c.minimum) << c.name;
    }
}

// A cannon to the player's left is heard on the left; one ahead is heard on both sides alike.
TEST_F(MixTests, SoundsAtTheSideArePannedToThatSide) {
    const auto sides = [&](Vector3 at) {
        GameSounds::PlayAt(SoundCue::CannonShot, at);
        const std::vector<float> mix = Render(0.3);
        return Decibels(Rms(mix, 0) / Rms(mix, 1));  // left over right
    };
    const double left = sides({-5, 1, 0});
    const double ahead = sides({0, 1, 6});
    std::printf("cannon 5 m left: left %+.1f dB over right; 6 m ahead: %+.1f dB\n", left, ahead);
    EXPECT_GT(left, 9);
    EXPECT_LT(std::abs(ahead), 1.5);
    EXPECT_LT(sides({5, 1, 0}), -9);
}

}  // namespace
