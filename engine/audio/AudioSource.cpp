/*
 * Plays a component's clip on a device voice when the service has a device, and keeps time by the
 * game clock when it has none. Play records the start, takes a voice if the source holds none and
 * sends the current settings, which SyncVoice sends again while the source plays. The voice
 * outlives Stop, so later plays reuse it until OnDestroy gives it back.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Transform.h"

namespace engine {

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetDistances(float minDistance, float maxDistance) {
    // The minimum is raised first because the maximum is held against the stored value: (5, 2)
    // becomes 5 and 5, and (0, 0) becomes 0.01 and 0.01.
    _minDistance = std::max(minDistance, 0.01f);
    _maxDistance = std::max(maxDistance, _minDistance);
}

detail::VoiceSettings AudioSource::Settings(const AudioService& service) const {
    return {.gain = _volume * service.GroupGain(_group),
            .spatial = _spatial,
            .position = GetTransform().Position(),
            .minDistance = _minDistance,
            .maxDistance = _maxDistance,
            .loop = _loop};
}

void AudioSource::Play() {
    if (!_clip) {
        return;
    }
    AudioService& service = AudioService::Get();
    _playing = true;
    // Set with a device too, since IsPlaying falls back on it when the source has no voice. A clip
    // of length 2.5 started at 10 ends at 12.5.
    _endTime = Engine::Current().GetTime().gameTime + _clip->Length();
    service.Record(_clip, _group, _spatial, GetTransform().Position());
    if (detail::AudioDevice* device = service.Device()) {
        if (_voice == 0) {
            _voice = device->CreateVoice();
        }
        device->Start(_voice, _clip, Settings(service));
    }
}

void AudioSource::Stop() {
    _playing = false;
    if (detail::AudioDevice* device = AudioService::Get().Device()) {
        device->Stop(_voice);
    }
}

bool AudioSource::IsPlaying() const {
    if (!_playing) {
        return false;
    }
    // A clip that runs out does not clear `_playing`, so the flag alone cannot answer.
    AudioService& service = AudioService::Get();
    if (detail::AudioDevice* device = service.Device(); device != nullptr && _voice != 0) {
        return device->IsBusy(_voice);
    }
    return _loop || Engine::Current().GetTime().gameTime < _endTime;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volume) {
    // The two volumes multiply, so 0.5 on a source at 0.5 asks for 0.25. The source's own
    // distances are not passed on.
    AudioService::Get().PlayOneShot(clip, GetTransform().Position(), _group, volume * _volume, _spatial);
}

void AudioSource::SyncVoice(AudioService& service) {
    if (!_playing) {
        return;  // a stopped voice is silent wherever it stands; Play sends its settings anew
    }
    if (detail::AudioDevice* device = service.Device(); device != nullptr && _voice != 0) {
        device->Apply(_voice, Settings(service));
    }
}

void AudioSource::SetPausedVoice(AudioService& service, bool paused) {
    if (detail::AudioDevice* device = service.Device()) {
        device->SetPaused(_voice, paused);
    }
}

void AudioSource::OnEnable() {
    AudioService::Get().Add(*this);
    // `_awoken` is never reset, so enabling the source again does not replay the clip.
    if (_playOnAwake && !_awoken) {
        _awoken = true;
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
    AudioService::Get().Remove(*this);
}

void AudioSource::OnDestroy() {
    // Engine, service and device are each checked, so destruction also works once they are gone.
    if (Engine* engine = Engine::CurrentOrNull()) {
        if (auto* service = engine->FindService<AudioService>();
            service != nullptr && service->Device() != nullptr) {
            service->Device()->DestroyVoice(_voice);
        }
    }
    _voice = 0;
}

void AudioSource::Reflect(TypeBuilder<AudioSource>& type) {
    type.Field("_clip", &AudioSource::_clip)
        .Field("_group", &AudioSource::_group)
        .Field("_volume", &AudioSource::_volume)
        .Field("_loop", &AudioSource::_loop)
        .Field("_playOnAwake", &AudioSource::_playOnAwake)
        .Field("_spatial", &AudioSource::_spatial)
        .Field("_minDistance", &AudioSource::_minDistance)
        .Field("_maxDistance", &AudioSource::_maxDistance);
}

void AudioListener::Reflect(TypeBuilder<AudioListener>& type) {
    type.Field("_ears", &AudioListener::_ears);
}

void AudioListener::OnEnable() {
    AudioService::Get().Add(*this);
}

void AudioListener::OnDisable() {
    // The service keeps a plain pointer, which must not outlast the listener.
    AudioService::Get().Remove(*this);
}

}  // namespace engine
