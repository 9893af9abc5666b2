#pragma once

#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/detail/AudioDevice.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class AudioClip;

/// A sound on an object: one clip, played once or looping, positioned at the object (`_spatial`)
/// or heard the same everywhere, at its volume times its group's. `PlayOneShot` overlaps further
/// clips at the object without stopping the source's own. Disabling the source stops it.
class AudioSource : public Component {
public:
    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }
    void SetClip(std::shared_ptr<AudioClip> clip) { _clip = std::move(clip); }
    AudioGroup Group() const { return _group; }
    void SetGroup(AudioGroup group) { _group = group; }
    float Volume() const { return _volume; }
    /// [Limit: 0..1, clamped]
    void SetVolume(float volume);
    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    bool Spatial() const { return _spatial; }
    void SetSpatial(bool spatial) { _spatial = spatial; }
    /// Full volume up to `MinDistance` metres from the listener, falling as min / distance beyond,
    /// no further fall beyond `MaxDistance`.
    float MinDistance() const { return _minDistance; }
    float MaxDistance() const { return _maxDistance; }
    void SetDistances(float minDistance, float maxDistance);

    /// Plays the clip from its start (restarting it if it plays); nothing without a clip.
    void Play();
    void Stop();
    /// Started and not yet at its end (a looping clip plays until stopped); without a device the
    /// clip's length in game time is its end.
    bool IsPlaying() const;
    /// Plays `clip` once at the object, in the source's group, at `volume` times the source's.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volume = 1);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// The service moves the voice to and from a device.
    void SyncVoice(AudioService& service);
    void SetPausedVoice(AudioService& service, bool paused);
    void ForgetVoice() { _voice = 0; }

    static void Reflect(TypeBuilder<AudioSource>& type);

private:
    detail::VoiceSettings Settings(const AudioService& service) const;

    std::shared_ptr<AudioClip> _clip;
    AudioGroup _group = AudioGroup::Effects;
    float _volume = 1;
    bool _loop = false;
    bool _playOnAwake = false;
    bool _spatial = true;
    float _minDistance = 1;
    float _maxDistance = 50;
    unsigned _voice = 0;
    bool _playing = false;
    double _endTime = 0;
    bool _awoken = false;
};

/// Where sound is heard from: put one on the camera. The first live listener is used; without
/// one the listener stands at the origin facing forward (+z). With `Ears` set, sound is heard at
/// that object's place and in the listener's orientation: a third-person camera hears what
/// happens around its character, to the left and right as the screen shows it.
class AudioListener : public Component {
public:
    Transform* Ears() const { return _ears.Get(); }
    void SetEars(Transform* ears) {
        _ears = ears != nullptr ? Ref<Transform>(ears, &ears->GetGameObject()) : Ref<Transform>();
    }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<AudioListener>& type);

private:
    Ref<Transform> _ears;
};

}  // namespace engine
