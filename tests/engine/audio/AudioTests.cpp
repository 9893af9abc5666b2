#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace {

using engine::AudioGroup;
using engine::AudioOutput;
using engine::AudioService;

constexpr int Rate = 22050;

std::vector<std::int16_t> Tone(double seconds, int channels = 1) {
    std::vector<std::int16_t> samples;
    const int frames = static_cast<int>(seconds * Rate);
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 440 * i / Rate));
        for (int c = 0; c < channels; ++c) {
            samples.push_back(v);
        }
    }
    return samples;
}

std::string Wav(const std::vector<std::int16_t>& samples, int channels = 1, int bits = 16) {
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    std::string data;
    for (std::int16_t s : samples) {
        data += u16(static_cast<std::uint16_t>(s));
    }
    const int blockAlign = channels * bits / 8;
    std::string fmt = u16(1) + u16(static_cast<std::uint16_t>(channels)) + u32(Rate) +
                      u32(static_cast<std::uint32_t>(Rate * blockAlign)) +
                      u16(static_cast<std::uint16_t>(blockAlign)) + u16(static_cast<std::uint16_t>(bits));
    std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "LIST" + u32(3) + "abc" + '\0' +
                       "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

TEST(AudioClipTest, DecodesPcmWavSkippingOtherChunks) {
    std::string error;
    const auto clip = engine::AudioClip::Decode(Wav(Tone(0.5, 2), 2), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), Rate);
    EXPECT_NEAR(clip->Length(), 0.5, 1e-3);
}

// Ogg Vorbis, as the web build's packaging stores long music (under the WAV file's name).
std::string OggTone() {
    std::ifstream file(std::string(KNOCKABOUT_AUDIO_FIXTURES) + "/tone.ogg", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(AudioClipTest, DecodesOggVorbis) {
    std::string error;
    const auto clip = engine::AudioClip::Decode(OggTone(), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->SampleRate(), Rate);
    EXPECT_NEAR(clip->Length(), 0.6, 0.01);
}

TEST(AudioClipTest, RefusesWhatItCannotPlay) {
    const std::string good = Wav(Tone(0.1));
    const struct {
        std::string name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not riff", "RIFX" + good.substr(4)},
        {"8-bit", Wav(std::vector<std::int16_t>(100), 1, 8)},
        {"six channels", Wav(std::vector<std::int16_t>(120), 6)},
        {"cut short", good.substr(0, good.size() / 2)},
        {"no data chunk", good.substr(0, 36)},
        {"broken ogg", "OggS" + std::string(200, 'x')},
        {"ogg cut short", OggTone().substr(0, 120)},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::AudioClip::Decode(c.bytes, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// A base, so the folder exists before the engine that reads it.
struct ContentFolder {
    engine::testing::TempDir _content;
};

/// A real OpenAL Soft mixer rendering into memory; the listener stands at the origin facing +z
/// (forward), +x on its right.
class LoopbackAudioTest : protected ContentFolder, public engine::testing::EngineFixture {
protected:
    LoopbackAudioTest() : EngineFixture(Config(_content)) {
        engine::InstallAudio(GetEngine());
        std::string error;
        if (!Audio().Open(AudioOutput::Loopback, error)) {
            ADD_FAILURE() << error;
        }
        _clip = std::make_shared<engine::AudioClip>(1, Rate, Tone(3.0));
    }

    static engine::EngineConfig Config(const engine::testing::TempDir& dir) {
        engine::EngineConfig config;
        config.contentDir = dir.Path().string();
        return config;
    }

    AudioService& Audio() { return GetEngine().GetService<AudioService>(); }

    engine::AudioSource& Source(engine::Vector3 position, AudioGroup group = AudioGroup::Effects) {
        engine::GameObject& object = CreateObject("source");
        object.GetTransform().SetPosition(position);
        auto& source = object.AddComponent<engine::AudioSource>();
        source.SetClip(_clip);
        source.SetGroup(group);
        source.SetLoop(true);
        return source;
    }

    // Root-mean-square level of the mix over a tenth of a second, after the gain ramps settle.
    // Root-mean-square level of the mix over a tenth of a second, after the gain ramps settle:
    // channel 0 (left), 1 (right), or both (-1).
    double Level(int channel = -1) {
        StepFrames(1);
        std::vector<float> mix;
        Audio().RenderLoopback(2048, mix);
        Audio().RenderLoopback(4410, mix);
        double sum = 0;
        int count = 0;
        for (std::size_t i = 0; i < mix.size(); ++i) {
            if (channel < 0 || static_cast<int>(i % 2) == channel) {
                sum += static_cast<double>(mix[i]) * mix[i];
                ++count;
            }
        }
        return std::sqrt(sum / count);
    }

    std::shared_ptr<engine::AudioClip> _clip;
};

TEST_F(LoopbackAudioTest, VolumeGroupsScaleOnlyTheirOwnSounds) {
    engine::AudioSource& source = Source({0, 0, 1});
    source.Play();
    const double full = Level();
    ASSERT_GT(full, 0.01);
    Audio().SetVolume(AudioGroup::Music, 0);
    EXPECT_NEAR(Level() / full, 1.0, 0.02);
    Audio().SetVolume(AudioGroup::Effects, 0.5f);
    EXPECT_NEAR(Level() / full, 0.5, 0.02);
    Audio().SetVolume(AudioGroup::Effects, 0);
    EXPECT_LT(Level(), 1e-4);
    Audio().SetVolume(AudioGroup::Effects, 7);  // clamped to 1
    EXPECT_NEAR(Level() / full, 1.0, 0.02);
}

// The mix level sets a group under the player's volume; a duck holds it lower for its time in
// real time, a deeper duck over it wins, and the group comes back over the release.
TEST_F(LoopbackAudioTest, MixLevelsAndDucksScaleTheirGroup) {
    engine::AudioSource& source = Source({0, 0, 1}, AudioGroup::Music);
    source.SetSpatial(false);
    source.Play();
    const double full = Level();
    ASSERT_GT(full, 0.01);
    Audio().SetMixLevel(AudioGroup::Music, 0.5f);
    EXPECT_NEAR(Level() / full, 0.5, 0.02);
    Audio().Duck(AudioGroup::Music, 0.4f, 0.5);
    EXPECT_NEAR(Level() / full, 0.2, 0.02);
    Audio().Duck(AudioGroup::Music, 0.8f, 0.1);  // shallower: the deeper one holds
    EXPECT_NEAR(Level() / full, 0.2, 0.02);
    StepSeconds(0.5 + AudioService::DuckReleaseSeconds);
    EXPECT_NEAR(Level() / full, 0.5, 0.02);
    Audio().SetVolume(AudioGroup::Effects, 0);  // another group's duck or volume changes nothing
    Audio().Duck(AudioGroup::Effects, 0, 1);
    EXPECT_NEAR(Level() / full, 0.5, 0.02);
}

TEST_F(LoopbackAudioTest, SpatialSoundFallsWithDistanceUpToItsMaximum) {
    engine::AudioSource& source = Source({0, 0, 1});
    source.SetDistances(1, 8);
    source.Play();
    const double near = Level();
    source.GetTransform().SetPosition({0, 0, 4});
    EXPECT_NEAR(Level() / near, 0.25, 0.02);
    source.GetTransform().SetPosition({0, 0, 16});
    EXPECT_NEAR(Level() / near, 0.125, 0.02);  // clamped at 8 m
    source.SetSpatial(false);
    EXPECT_NEAR(Level() / near, 1.0, 0.02);
}

TEST_F(LoopbackAudioTest, TheListenerFollowsItsObject) {
    engine::AudioSource& source = Source({0, 0, 20});
    source.SetDistances(1, 100);
    source.Play();
    const double far = Level();
    engine::GameObject& camera = CreateObject("camera");
    camera.AddComponent<engine::AudioListener>();
    camera.GetTransform().SetPosition({0, 0, 19});
    EXPECT_NEAR(Level() / far, 20.0, 1.0);
    // Turned to face -x, the source (ahead of where it stood) is on its right.
    camera.GetTransform().SetEulerAngles({0, -90, 0});
    EXPECT_GT(Level(1), 3 * Level(0));
}

TEST_F(LoopbackAudioTest, OneShotsPlayToTheirEndAndAreRecorded) {
    auto shortClip = std::make_shared<engine::AudioClip>(1, Rate, Tone(0.05));
    Audio().PlayOneShot(shortClip, {0, 0, 1}, AudioGroup::Effects, 1, true);
    EXPECT_EQ(Audio().AudibleVoices(), 1);
    EXPECT_GT(Level(), 0.01);
    EXPECT_LT(Level(), 1e-4);
    StepFrames(1);
    EXPECT_EQ(Audio().AudibleVoices(), 0);
    ASSERT_EQ(Audio().Played().size(), 1u);
    EXPECT_TRUE(Audio().Played()[0].spatial);
}

// Changes too small to hear are not sent to the mixer each frame, but they add up: a source that
// creeps away, a volume that fades and a listener that turns slowly end where they were taken.
TEST_F(LoopbackAudioTest, SlowChangesAddUpToWhatIsHeard) {
    engine::AudioSource& source = Source({0, 0, 1});
    source.SetDistances(1, 8);
    source.Play();
    const double near = Level();
    constexpr int Frames = 1500;
    for (int i = 1; i <= Frames; ++i) {
        source.GetTransform().SetPosition({0, 0, 1 + 3.0f * i / Frames});
        Audio().SetVolume(AudioGroup::Effects, 1 - 0.5f * i / Frames);
        StepFrames(1);
    }
    EXPECT_NEAR(Level() / near, 0.25 * 0.5, 0.01);

    engine::GameObject& camera = CreateObject("camera");
    camera.AddComponent<engine::AudioListener>();
    for (int i = 1; i <= Frames; ++i) {
        camera.GetTransform().SetEulerAngles({0, -90.0f * i / Frames, 0});
        StepFrames(1);
    }
    EXPECT_GT(Level(1), 3 * Level(0));  // facing -x, the source is on the right
}

// Finished one-shots leave their voices for the next ones; a reused voice plays and sounds as the
// new one-shot asks, not as the last one did.
TEST_F(LoopbackAudioTest, OneShotVoicesAreReusedAndCapped) {
    // A listener away from the origin: a voice left spatial would sound from there, faint.
    CreateObject("camera").AddComponent<engine::AudioListener>().GetTransform().SetPosition({0, 0, -5});
    auto shortClip = std::make_shared<engine::AudioClip>(1, Rate, Tone(0.4));
    Audio().PlayOneShot(shortClip, {10, 0, -5}, AudioGroup::Effects, 1, true);
    EXPECT_GT(Level(1), 3 * Level(0));
    Level();
    Level();  // played to its end
    Audio().PlayOneShot(_clip, {}, AudioGroup::Effects, 1, false);
    const double left = Level(0);
    EXPECT_GT(left, 0.1);
    EXPECT_NEAR(Level(1) / left, 1.0, 0.05);
    Level();
    EXPECT_GT(Level(), 0.1);  // the new clip, still playing where the last one would have ended

    for (std::size_t i = 0; i < AudioService::MaxOneShots + 8; ++i) {
        Audio().PlayOneShot(_clip, {0, 0, 1}, AudioGroup::Effects, 1, true);
        StepSeconds(AudioService::RepeatSeconds);  // no repeat of the one just started
    }
    EXPECT_EQ(Audio().AudibleVoices(), static_cast<int>(AudioService::MaxOneShots));
}

// Racers' footsteps falling in step: one clip started many times within a moment is heard as one
// sound, so only `MaxRepeats` take voices, unless a later one is heard louder than each of them.
// Other clips are not held back, and the clip plays again once the moment has passed.
TEST_F(LoopbackAudioTest, OneShotsRepeatingAClipAtOnceShareItsVoices) {
    static_assert(AudioService::MaxRepeats == 2);
    auto other = std::make_shared<engine::AudioClip>(1, Rate, Tone(3.0));
    for (int i = 0; i < 4; ++i) {
        Audio().PlayOneShot(_clip, {0, 0, 10}, AudioGroup::Effects, 1, true);
    }
    EXPECT_EQ(Audio().AudibleVoices(), 2);
    Audio().PlayOneShot(_clip, {0, 0, 2}, AudioGroup::Effects, 0.5f, true);  // 0.25 against 0.1: heard
    Audio().PlayOneShot(_clip, {0, 0, 5}, AudioGroup::Effects, 1, true);     // 0.2: masked by the 0.25
    Audio().PlayOneShot(other, {0, 0, 10}, AudioGroup::Effects, 1, true);
    EXPECT_EQ(Audio().AudibleVoices(), 4);
    StepSeconds(AudioService::RepeatSeconds / 2);
    Audio().PlayOneShot(_clip, {0, 0, 10}, AudioGroup::Effects, 1, true);  // still the same moment
    EXPECT_EQ(Audio().AudibleVoices(), 4);
    StepSeconds(AudioService::RepeatSeconds / 2);
    Audio().PlayOneShot(_clip, {0, 0, 10}, AudioGroup::Effects, 1, true);
    EXPECT_EQ(Audio().AudibleVoices(), 5);
    EXPECT_EQ(Audio().Played().size(), 9u);
}

// A one-shot shorter than `PlacedOnceSeconds` stays where the listener heard it start; a longer
// one follows the listener's moves.
TEST_F(LoopbackAudioTest, ShortOneShotsArePlacedOnceLongOnesFollowTheListener) {
    engine::GameObject& camera = CreateObject("camera");
    camera.AddComponent<engine::AudioListener>();
    auto rightOverLeft = [&] {
        StepFrames(1);
        std::vector<float> mix;
        Audio().RenderLoopback(2048, mix);  // past the gain ramps
        Audio().RenderLoopback(2048, mix);
        std::array<double, 2> sums{};
        for (std::size_t i = 0; i < mix.size(); ++i) {
            sums[i % 2] += static_cast<double>(mix[i]) * mix[i];
        }
        return std::sqrt(sums[1] / sums[0]);
    };
    auto footstep = std::make_shared<engine::AudioClip>(1, Rate, Tone(0.2));
    static_assert(0.2 < AudioService::PlacedOnceSeconds);
    for (const auto& clip : {footstep, _clip}) {
        camera.GetTransform().SetEulerAngles({0, 0, 0});
        StepFrames(1);
        Audio().PlayOneShot(clip, {5, 0, 0}, AudioGroup::Effects, 1, true);  // on the right
        camera.GetTransform().SetEulerAngles({0, 180, 0});                   // turned: on the left
        if (clip == footstep) {
            EXPECT_GT(rightOverLeft(), 3);
            std::vector<float> rest;
            Audio().RenderLoopback(AudioService::LoopbackRate / 4, rest);  // played to its end
        } else {
            EXPECT_LT(rightOverLeft(), 1.0 / 3);
        }
    }
}

// A one-shot heard below the audible floor gets no voice but is still recorded: a footstep at
// half volume 40 m away (0.0125), one muted by its group; the same footstep 10 m away plays.
TEST_F(LoopbackAudioTest, InaudibleOneShotsTakeNoVoiceButAreRecorded) {
    CreateObject("camera").AddComponent<engine::AudioListener>().GetTransform().SetPosition({0, 0, -5});
    Audio().PlayOneShot(_clip, {0, 0, 35}, AudioGroup::Effects, 0.5f, true);
    Audio().PlayOneShot(_clip, {0, 0, 1000}, AudioGroup::Effects, 1, true);  // 0.02 at its 50 m clamp
    Audio().SetVolume(AudioGroup::Effects, 0);
    Audio().PlayOneShot(_clip, {}, AudioGroup::Effects, 1, false);
    Audio().SetVolume(AudioGroup::Effects, 1);
    EXPECT_EQ(Audio().AudibleVoices(), 1);
    Audio().PlayOneShot(_clip, {0, 0, 5}, AudioGroup::Effects, 0.5f, true);
    EXPECT_EQ(Audio().AudibleVoices(), 2);
    EXPECT_EQ(Audio().Played().size(), 4u);
}

TEST_F(LoopbackAudioTest, EffectsPauseAtTimeScaleZeroAndMusicPlaysOn) {
    std::ofstream(_content.File("tune.wav"), std::ios::binary) << Wav(Tone(0.6));
    std::string error;
    ASSERT_TRUE(Audio().PlayMusic("tune.wav", true, error)) << error;
    Audio().SetVolume(AudioGroup::Music, 0);
    Source({0, 0, 1}).Play();
    const double effects = Level();
    GetEngine().GetTime().timeScale = 0;
    EXPECT_LT(Level(), 1e-4);
    Audio().SetVolume(AudioGroup::Music, 1);
    EXPECT_GT(Level(), 0.01);
    Audio().SetVolume(AudioGroup::Music, 0);
    GetEngine().GetTime().timeScale = 1;
    EXPECT_NEAR(Level() / effects, 1.0, 0.02);
}

TEST_F(LoopbackAudioTest, MusicStreamsPastItsBuffersAndLoops) {
    // 0.6 s of music, one second of buffers: only refilling and looping keep it going for 3 s,
    // whether the file holds PCM or Ogg Vorbis.
    std::string error;
    for (const std::string& tune : {Wav(Tone(0.6)), OggTone()}) {
        std::ofstream(_content.File("tune.wav"), std::ios::binary) << tune;
        ASSERT_TRUE(Audio().PlayMusic("tune.wav", true, error)) << error;
        for (int i = 0; i < 20; ++i) {
            ASSERT_GT(Level(), 0.01) << "silent after " << i * 0.15 << " s";
        }
        Audio().StopMusic();
    }
    Audio().StopMusic();
    EXPECT_LT(Level(), 1e-4);
    EXPECT_FALSE(Audio().PlayMusic("missing.wav", true, error));
    EXPECT_NE(error.find("missing.wav"), std::string::npos);
    std::ofstream(_content.File("bad.wav"), std::ios::binary) << "not a wav";
    EXPECT_FALSE(Audio().PlayMusic("bad.wav", true, error));
    EXPECT_TRUE(Audio().MusicPath().empty());
}

/// Without a device (headless) everything works, is recorded, and nothing is heard or logged.
class SilentAudioTest : public engine::testing::EngineFixture {
protected:
    SilentAudioTest() { engine::InstallAudio(GetEngine()); }
};

TEST_F(SilentAudioTest, PlaysNothingAndLogsNothing) {
    AudioService& audio = GetEngine().GetService<AudioService>();
    EXPECT_EQ(audio.Output(), AudioOutput::None);
    auto clip = std::make_shared<engine::AudioClip>(1, Rate, Tone(0.5));
    engine::GameObject& object = CreateObject("source");
    auto& source = object.AddComponent<engine::AudioSource>();
    source.SetClip(clip);
    source.Play();
    audio.PlayOneShot(clip, {}, AudioGroup::Effects, 1, false);
    EXPECT_TRUE(source.IsPlaying());
    StepSeconds(0.6);
    EXPECT_FALSE(source.IsPlaying());  // the clip's length in game time
    EXPECT_EQ(audio.Played().size(), 2u);
    EXPECT_EQ(audio.AudibleVoices(), 0);
    std::vector<float> mix;
    audio.RenderLoopback(64, mix);
    EXPECT_EQ(mix, std::vector<float>(128, 0.0f));
    for (const engine::LogLine& line : Logged().Lines()) {
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    }
}

TEST_F(SilentAudioTest, AMissingClipIsReportedOnceAndPlaysNothing) {
    engine::Audio::PlayAt("sounds/none.wav", {});
    engine::Audio::PlayAt("sounds/none.wav", {});
    int warnings = 0;
    for (const engine::LogLine& line : Logged().Lines()) {
        warnings += line.level == engine::LogLevel::Warning ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(GetEngine().GetService<AudioService>().Played().empty());
}

// The record of what played is a ring: a long session keeps only the last sounds and stops
// allocating once it is full.
TEST_F(SilentAudioTest, ThePlayedRecordKeepsTheLastSoundsOnly) {
    AudioService& audio = GetEngine().GetService<AudioService>();
    auto clip = std::make_shared<engine::AudioClip>(1, Rate, Tone(0.01));
    const std::size_t extra = 5;
    for (std::size_t i = 0; i < AudioService::PlayedHistory + extra; ++i) {
        audio.PlayOneShot(clip, {static_cast<float>(i), 0, 0}, AudioGroup::Effects, 1, true);
    }
    const std::vector<engine::PlayedSound> played = audio.Played();
    ASSERT_EQ(played.size(), AudioService::PlayedHistory);
    EXPECT_EQ(played.front().position.x, static_cast<float>(extra));
    EXPECT_EQ(played.back().position.x, static_cast<float>(AudioService::PlayedHistory + extra - 1));
    audio.ClearPlayed();
    EXPECT_TRUE(audio.Played().empty());
}

}  // namespace
