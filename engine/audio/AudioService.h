#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Vector3.h"

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;
namespace detail {
class AudioDevice;
struct VoiceSettings;
}  // namespace detail

/// The volume groups every sound belongs to; each has its own volume (the player's settings).
enum class AudioGroup { Effects, Music };

/// Where the mix goes.
enum class AudioOutput {
    None,      ///< no device: nothing is heard (headless runs, tests that only check what played)
    Default,   ///< the system's default sound output (windowed runs)
    Loopback,  ///< mixed into memory on request by `RenderLoopback` (tests of the real mixer)
};

/// One sound as it was started, kept for tests and the race report whether or not a device plays it.
struct PlayedSound {
    std::shared_ptr<const AudioClip> clip;
    AudioGroup group = AudioGroup::Effects;
    bool spatial = false;
    Vector3 position;
    std::uint64_t frame = 0;  ///< the engine frame it started in
};

/// The sound of one engine on OpenAL: a listener that follows the live `AudioListener` (the
/// camera), `AudioSource` components and fire-and-forget one-shots in 3D (inverse distance,
/// clamped between a source's minimum and maximum distance), two volume groups and one streamed
/// music track. Without an output device every call works and records what it started, and
/// nothing is heard; headless runs stay that way. While the time scale is 0 effects pause and
/// music plays on.
class AudioService : public Service {
public:
    /// The loopback mix: stereo float frames at this rate.
    static constexpr int LoopbackRate = 44100;
    /// One-shots playing at once; a further one takes the place of the oldest.
    static constexpr std::size_t MaxOneShots = 32;
    /// One-shots heard below this gain (volume, group volume and distance; -34 dB) get no voice:
    /// footsteps of far racers, masked by the rest of the mix. They are still recorded.
    static constexpr float InaudibleGain = 0.02f;
    /// One-shots of one clip started within this many seconds of the first of them are heard as
    /// one sound (racers' footsteps falling in step): after `MaxRepeats` of them, a further one
    /// gets no voice unless it is heard louder than each of those. They are still recorded.
    static constexpr double RepeatSeconds = 0.05;
    static constexpr int MaxRepeats = 2;
    /// One-shots shorter than this (footsteps, taps) are placed once, where they start: they end
    /// before a move of the listener or a change of volume could be heard.
    static constexpr double PlacedOnceSeconds = 0.25;
    /// Seconds a ducked group takes to come back to its level once the duck ends.
    static constexpr double DuckReleaseSeconds = 0.4;

    explicit AudioService(Engine& engine);
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;
    /// The current engine's audio.
    static AudioService& Get();

    /// Opens `output` in place of the current one; false with `error` when it cannot, which
    /// leaves the service silent. Sources already playing start again on the new output. Where
    /// the platform lets an output open only after the player's first gesture (a browser), it
    /// opens in the first frame after it.
    bool Open(AudioOutput output, std::string& error);
    void Close();
    AudioOutput Output() const;
    /// Loopback output only: mixes the next `frames` stereo frames into `out` (2 floats each).
    void RenderLoopback(std::size_t frames, std::vector<float>& out);

    /// [Limit: 0..1, clamped] 1 by default.
    void SetVolume(AudioGroup group, float volume);
    float Volume(AudioGroup group) const;
    /// The group's level in the mix, under the player's volume: the game sets the music below the
    /// effects so that the course is heard over it. [Limit: 0..1, clamped] 1 by default.
    void SetMixLevel(AudioGroup group, float level);
    float MixLevel(AudioGroup group) const;
    /// Holds `group` at `gain` [0..1] of its level for `seconds` of real time, then lets it come
    /// back over `DuckReleaseSeconds`; a duck over another keeps the deeper gain and the later
    /// end. Music only changes at once; sources and one-shots of the group follow at their next
    /// sync.
    void Duck(AudioGroup group, float gain, double seconds);
    /// Positioned one-shots are heard at full volume up to this many metres from the listener and
    /// fall as this / distance beyond (to their 50 m clamp). [Limit: 0.01..50, clamped] 1 m by
    /// default; a game whose listener hears at its character widens it to the space around it.
    void SetOneShotMinDistance(float metres);
    float OneShotMinDistance() const { return _oneShotMinDistance; }
    /// What a sound of `group` is multiplied by right now: volume, mix level and duck.
    float GroupGain(AudioGroup group) const;

    /// Plays `clip` once at `position` (`spatial`) or unpositioned at `volume` [0..1] of its
    /// group. A null clip plays nothing; while the platform holds the output silent (a browser
    /// before the first tap), when it would be heard below `InaudibleGain`, or when it repeats a
    /// clip just started (`MaxRepeats`), the one-shot is recorded and not played.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, Vector3 position, AudioGroup group, float volume,
                     bool spatial);
    /// Streams the WAV file at content path `path` in the music group, in place of any music
    /// playing; false with `error` when the file cannot be played (then nothing changes). The
    /// path is remembered without a device too.
    bool PlayMusic(const std::string& path, bool loop, std::string& error);
    void StopMusic();
    /// The music playing (or that would play without a device); empty when none.
    const std::string& MusicPath() const { return _musicPath; }

    /// The sounds started last on this engine, at most this many.
    static constexpr std::size_t PlayedHistory = 8192;
    /// The last `PlayedHistory` sounds started on this engine, oldest first (one-shots and
    /// sources; not music).
    std::vector<PlayedSound> Played() const;
    void ClearPlayed();
    /// Sounds audible on the output right now (0 without a device).
    int AudibleVoices() const;

    void Add(AudioSource& source);
    void Remove(AudioSource& source);
    void Add(AudioListener& listener);
    void Remove(AudioListener& listener);

    /// Called by AudioSource when it starts, so the start is recorded and heard.
    void Record(const std::shared_ptr<AudioClip>& clip, AudioGroup group, bool spatial, Vector3 position);
    /// The clip at content path `path`, or null (logged once per path) when it cannot be loaded.
    /// Loaded once per path: playing a clip again allocates nothing.
    std::shared_ptr<AudioClip> LoadClip(std::string_view path);
    /// The device, or null without one (AudioSource uses it for its own voice).
    detail::AudioDevice* Device() { return _device.get(); }
    /// Follows the listener and the sources and refills the music (at the output's sync rate),
    /// and pauses effects at time scale 0; the engine calls it after LateUpdate each frame.
    void Update();

private:
    struct OneShot;
    /// The one-shots of one clip started in the current `RepeatSeconds` window.
    struct Repeat {
        const AudioClip* clip;
        double since;  // unscaled time of the window's first start
        int count;
        float loudest;  // the gain the loudest of them is heard at
    };
    /// Whether a one-shot of `clip` heard at `heard` gets a voice under the repeat rule (and
    /// counts it when it does).
    bool TakeRepeat(const AudioClip& clip, float heard);
    void StartMusicVoice();
    /// A voice for the next one-shot: an idle one, a new one, or the oldest playing one when
    /// `MaxOneShots` play (0 when the device has none to give).
    unsigned OneShotVoice();
    /// The gain `settings` is heard at from the listener (inverse distance, clamped).
    float HeardGain(const detail::VoiceSettings& settings) const;
    /// Sends the listener's place and the playing voices' settings; frees finished one-shots.
    void SyncVoices();

    /// A group's duck: held at `gain` until `until`, then back to 1 over the release.
    struct DuckState {
        float gain = 1;
        double until = -1e9;  // unscaled seconds
    };
    float DuckGain(AudioGroup group) const;
    /// The live listener's ears: its own place, or its `Ears` target's.
    Vector3 ListenerPosition() const;

    Engine* _engine;
    std::unique_ptr<detail::AudioDevice> _device;
    // The output to open once the platform lets it (None: nothing waits).
    AudioOutput _waitingOutput = AudioOutput::None;
    std::array<float, 2> _volumes{1, 1};
    std::array<float, 2> _mixLevels{1, 1};
    std::array<DuckState, 2> _ducks{};
    float _oneShotMinDistance = 1;
    std::vector<AudioSource*> _sources;
    std::vector<AudioListener*> _listeners;
    std::vector<OneShot> _oneShots;
    std::vector<unsigned> _idleVoices;  // of finished one-shots, kept for the next ones
    std::vector<Repeat> _repeats;       // windows still open, one per clip
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
    };

    std::vector<PlayedSound> _played;  // a ring of PlayedHistory, reserved up front
    std::size_t _playedNext = 0;       // the oldest record once the ring is full
    std::unordered_map<std::string, std::shared_ptr<AudioClip>, PathHash, std::equal_to<>> _clips;
    std::string _musicPath;
    bool _musicLoop = true;
    bool _effectsPaused = false;
    double _lastSync = -1e9;  // unscaled time of the last SyncVoices
};

/// The current engine's sound, for game code.
class Audio {
public:
    /// Plays the clip at content path `clip` once, positioned at `position`, in the effects group.
    /// A clip that cannot be loaded is logged once and plays nothing.
    static void PlayAt(std::string_view clip, Vector3 position, float volume = 1);
    /// Plays the clip once unpositioned (UI, jingles), in the effects group.
    static void Play2D(std::string_view clip, float volume = 1);
    /// See AudioService::PlayMusic; a failure is logged.
    static void PlayMusic(const std::string& path);
    static void SetVolume(AudioGroup group, float volume);
    static float Volume(AudioGroup group);
};

/// Registers the audio types, the ".wav" clip loader and the audio frame hook.
void InstallAudio(Engine& engine);

}  // namespace engine
