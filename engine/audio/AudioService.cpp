/*
 * Plays one-shots, sources and one music track through an optional output device, and keeps its
 * state without one. A one-shot is recorded, then dropped if the device is absent or held, if it
 * would be too faint or if it repeats too soon; otherwise it takes a voice. Update opens a delayed
 * output and, at a limited rate, has SyncVoices push listener, gains and sources to the device and
 * recycle finished voices. Volume, mix level and duck gain meet in GroupGain, so their setters
 * only store numbers.
 */
#include "engine/audio/AudioService.h"

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Reflection.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/detail/AudioDevice.h"
#include "engine/audio/detail/AudioTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

std::size_t GroupIndex(AudioGroup group) {
    return group == AudioGroup::Music ? 1 : 0;
}

}  // namespace

struct AudioService::OneShot {
    unsigned voice;
    AudioGroup group;
    float volume;
    detail::VoiceSettings settings;
    bool follows;  // sent the listener's moves and volume changes while it plays
};

AudioService::AudioService(Engine& engine) : _engine(&engine) {
    _played.reserve(PlayedHistory);
}

AudioService::~AudioService() {
    Close();
}

AudioService& AudioService::Get() {
    return Engine::Current().GetService<AudioService>();
}

// The old output is closed first, so it is gone even when the new one fails. An output that may
// not open yet counts as success and is left to Update; a missing device is success only when None
// was asked for.
bool AudioService::Open(AudioOutput output, std::string& error) {
    Close();
    _waitingOutput = AudioOutput::None;
    if (output != AudioOutput::None && !detail::OutputMayOpen()) {
        _waitingOutput = output;
        return true;
    }
    _device = detail::AudioDevice::Open(output, error);
    if (!_device) {
        return output == AudioOutput::None;
    }
    // The music path outlives Close, so a tune chosen earlier, or while there was no device,
    // starts on the new one.
    if (!_musicPath.empty()) {
        StartMusicVoice();
    }
    return true;
}

void AudioService::Close() {
    // Voices belong to the device, so sources must drop theirs before it is destroyed. The sources
    // stay registered and are synced again with the next output.
    for (AudioSource* source : _sources) {
        source->ForgetVoice();
    }
    _oneShots.clear();
    _idleVoices.clear();
    _repeats.clear();
    _device.reset();
    _effectsPaused = false;
    _lastSync = -1e9;  // a new output hears where everything is in its first frame
}

AudioOutput AudioService::Output() const {
    return _device ? _device->Output() : AudioOutput::None;
}

void AudioService::RenderLoopback(std::size_t frames, std::vector<float>& out) {
    if (_device) {
        _device->Render(frames, out);
    } else {
        // Silence has the same shape as stereo output, two floats per frame.
        out.assign(frames * 2, 0.0f);
    }
}

void AudioService::SetVolume(AudioGroup group, float volume) {
    _volumes[GroupIndex(group)] = std::clamp(volume, 0.0f, 1.0f);
}

float AudioService::Volume(AudioGroup group) const {
    return _volumes[GroupIndex(group)];
}

void AudioService::SetMixLevel(AudioGroup group, float level) {
    _mixLevels[GroupIndex(group)] = std::clamp(level, 0.0f, 1.0f);
}

float AudioService::MixLevel(AudioGroup group) const {
    return _mixLevels[GroupIndex(group)];
}

// Overlapping ducks merge into the lower gain and the later end. With gain 0.3 held until second
// 10, a call at second 9 for 0.5 over 3 seconds keeps 0.3 and holds it until 12. During the
// release the partly recovered gain is what counts, so a weaker duck causes no jump.
void AudioService::Duck(AudioGroup group, float gain, double seconds) {
    DuckState& duck = _ducks[GroupIndex(group)];
    const double now = _engine->GetTime().unscaledTime;
    const bool active = now < duck.until + DuckReleaseSeconds;
    // Read before duck.gain and duck.until change, since DuckGain computes from both.
    const float current = DuckGain(group);
    duck.gain = std::min(std::clamp(gain, 0.0f, 1.0f), active ? current : 1.0f);
    duck.until = std::max(active ? duck.until : now, now + std::max(0.0, seconds));
}

float AudioService::DuckGain(AudioGroup group) const {
    const DuckState& duck = _ducks[GroupIndex(group)];
    const double after = _engine->GetTime().unscaledTime - duck.until;
    if (after <= 0) {
        return duck.gain;
    }
    if (after >= DuckReleaseSeconds) {
        return 1;
    }
    // Rises in a straight line back to 1: a duck to 0.2 is at 0.6 halfway through the release.
    return duck.gain + (1 - duck.gain) * static_cast<float>(after / DuckReleaseSeconds);
}

void AudioService::SetOneShotMinDistance(float metres) {
    // The lower bound keeps HeardGain from dividing by zero when the listener stands on the sound.
    _oneShotMinDistance = std::clamp(metres, 0.01f, 50.0f);
}

float AudioService::GroupGain(AudioGroup group) const {
    // The three factors multiply: volume 0.5, mix level 0.8 and duck gain 0.5 give 0.2.
    return Volume(group) * MixLevel(group) * DuckGain(group);
}

void AudioService::Record(const std::shared_ptr<AudioClip>& clip, AudioGroup group, bool spatial,
                          Vector3 position) {
    PlayedSound sound{clip, group, spatial, position, _engine->GetTime().frameCount};
    if (_played.size() < PlayedHistory) {
        _played.push_back(std::move(sound));
        return;
    }
    // Once full, the history is a ring: the newest sound replaces the oldest, and _playedNext
    // moves on to the one that is now oldest.
    _played[_playedNext] = std::move(sound);
    _playedNext = (_playedNext + 1) % PlayedHistory;
}

std::vector<PlayedSound> AudioService::Played() const {
    // Joins the ring's two parts, oldest first. With room for three, sounds A, B, C, D are stored
    // as D, B, C with _playedNext at 1, and come out as B, C, D. Until the ring is full
    // _playedNext is 0 and the second part is empty.
    const auto oldest = _played.begin() + static_cast<std::ptrdiff_t>(_playedNext);
    std::vector<PlayedSound> ordered(oldest, _played.end());
    ordered.insert(ordered.end(), _played.begin(), oldest);
    return ordered;
}

void AudioService::ClearPlayed() {
    _played.clear();
    _playedNext = 0;
}

void AudioService::PlayOneShot(const std::shared_ptr<AudioClip>& clip, Vector3 position, AudioGroup group,
                               float volume, bool spatial) {
    if (!clip) {
        return;
    }
    // Recorded before any check on the output, so the history also holds sounds that were never
    // heard.
    Record(clip, group, spatial, position);
    if (!_device || detail::OutputHeld()) {
        return;  // a one-shot heard only once the output is let go would come too late
    }
    volume = std::clamp(volume, 0.0f, 1.0f);
    detail::VoiceSettings settings;
    settings.gain = volume * GroupGain(group);
    settings.spatial = spatial;
    settings.position = position;
    settings.minDistance = _oneShotMinDistance;
    // Judged before TakeRepeat, so that a sound too faint to play does not use up one of the
    // clip's repeats.
    const float heard = HeardGain(settings);
    if (heard < InaudibleGain) {
        return;  // a voice costs audio nodes in the browser; this one would not be heard
    }
    if (!TakeRepeat(*clip, heard)) {
        return;  // masked by the same sound started a moment ago
    }
    const unsigned voice = OneShotVoice();
    if (voice == 0) {
        return;
    }
    _device->Start(voice, clip, settings);
    // The unscaled volume is kept beside the settings because SyncVoices works out the gain afresh
    // from it.
    _oneShots.push_back({voice, group, volume, settings, clip->Length() >= PlacedOnceSeconds});
}

float AudioService::HeardGain(const detail::VoiceSettings& settings) const {
    if (!settings.spatial) {
        return settings.gain;
    }
    const Vector3 listener = ListenerPosition();
    const float distance = std::clamp(Vector3::Distance(settings.position, listener), settings.minDistance,
                                      settings.maxDistance);
    // Gain falls with the inverse of distance: 0.8 with a minimum distance of 2 is heard as 0.2
    // from 8 away. The clamp gives full gain inside the minimum distance and stops the fall beyond
    // the maximum.
    return settings.gain * settings.minDistance / distance;
}

// Decides whether another start of the clip is worth a voice, and counts it if so. The window runs
// from the first start and is not extended by later ones.
bool AudioService::TakeRepeat(const AudioClip& clip, float heard) {
    const double now = _engine->GetTime().unscaledTime;
    // The small tolerance lets a start exactly RepeatSeconds later open a new window despite
    // rounding.
    std::erase_if(_repeats, [now](const Repeat& r) { return now - r.since >= RepeatSeconds - 1e-9; });
    const auto open =
        std::find_if(_repeats.begin(), _repeats.end(), [&](const Repeat& r) { return r.clip == &clip; });
    if (open == _repeats.end()) {
        _repeats.push_back({&clip, now, 1, heard});
        return true;
    }
    // Past the limit only a louder start gets through, and it raises the bar: with loudest at 0.4,
    // another 0.4 is refused, while 0.5 plays and becomes the new loudest.
    if (open->count >= MaxRepeats && heard <= open->loudest) {
        return false;
    }
    ++open->count;
    open->loudest = std::max(open->loudest, heard);
    return true;
}

unsigned AudioService::OneShotVoice() {
    // Voices are kept for the next one-shots: making one is costly in the browser (audio nodes).
    if (_oneShots.size() >= MaxOneShots) {
        // Starts are appended and removals keep the order, so the front is the oldest. Its voice
        // may still be sounding; its entry goes, so that no voice is listed twice.
        const unsigned oldest = _oneShots.front().voice;
        _oneShots.erase(_oneShots.begin());
        return oldest;
    }
    if (!_idleVoices.empty()) {
        const unsigned voice = _idleVoices.back();
        _idleVoices.pop_back();
        return voice;
    }
    return _device->CreateVoice();
}

// Without a device this only remembers the tune, for Open to start later, and still returns true.
// If the device refuses, the previous path is put back.
bool AudioService::PlayMusic(const std::string& path, bool loop, std::string& error) {
    if (!_engine->Assets().Exists(path)) {
        error = "no music file " + path + " in the content folder";
        return false;
    }
    const std::string previous = _musicPath;
    _musicPath = AssetDatabase::NormalPath(path);
    _musicLoop = loop;
    if (_device && !_device->StartMusic(_engine->Assets().ContentDir() + "/" + _musicPath, loop,
                                        GroupGain(AudioGroup::Music), error)) {
        _musicPath = previous;
        return false;
    }
    return true;
}

void AudioService::StartMusicVoice() {
    std::string error;
    if (!_device->StartMusic(_engine->Assets().ContentDir() + "/" + _musicPath, _musicLoop,
                             GroupGain(AudioGroup::Music), error)) {
        // Only a warning, because the output itself did open and effects can still play.
        Log::Warning("music: " + error);
    }
}

void AudioService::StopMusic() {
    // Clearing the path also keeps a later Open from starting the tune again.
    _musicPath.clear();
    if (_device) {
        _device->StopMusic();
    }
}

int AudioService::AudibleVoices() const {
    return _device ? _device->AudibleVoices() : 0;
}

void AudioService::Add(AudioSource& source) {
    // A source listed twice would be synced twice. The list holds plain pointers, so a source has
    // to be removed before it is destroyed.
    if (std::find(_sources.begin(), _sources.end(), &source) == _sources.end()) {
        _sources.push_back(&source);
    }
}

void AudioService::Remove(AudioSource& source) {
    std::erase(_sources, &source);
}

void AudioService::Add(AudioListener& listener) {
    if (std::find(_listeners.begin(), _listeners.end(), &listener) == _listeners.end()) {
        // The first listener registered is the one heard from; when it is removed, the next takes
        // over.
        _listeners.push_back(&listener);
    }
}

void AudioService::Remove(AudioListener& listener) {
    std::erase(_listeners, &listener);
}

void AudioService::Update() {
    if (_waitingOutput != AudioOutput::None && detail::OutputMayOpen()) {
        std::string error;
        // Open clears _waitingOutput before it tries, so a failure is logged once and not retried
        // each frame.
        if (!Open(_waitingOutput, error)) {
            Log::Warning("no sound: " + error);
        }
    }
    if (!_device) {
        return;
    }
    const double now = _engine->GetTime().unscaledTime;
    // While the output is held _lastSync stays as it is, so the first frame after release syncs at
    // once if the interval has passed.
    if (now - _lastSync >= detail::VoiceSyncSeconds() - 1e-9 && !detail::OutputHeld()) {
        _lastSync = now;
        SyncVoices();
        // Seconds of music are queued, so the sync rate is often enough (each check of the queue
        // is a call into the browser's OpenAL layer); a held output plays none of it.
        _device->UpdateMusic(GroupGain(AudioGroup::Music));
    }
    const bool pause = _engine->GetTime().timeScale <= 0;
    // Voices are told only when the state changes. Music keeps playing while time stands still.
    if (pause != _effectsPaused) {
        _effectsPaused = pause;
        for (const OneShot& shot : _oneShots) {
            _device->SetPaused(shot.voice, pause && shot.group == AudioGroup::Effects);
        }
        for (AudioSource* source : _sources) {
            source->SetPausedVoice(*this, pause && source->Group() == AudioGroup::Effects);
        }
    }
}

Vector3 AudioService::ListenerPosition() const {
    if (_listeners.empty()) {
        return {};
    }
    const AudioListener& listener = *_listeners.front();
    // Ears replace only the position; SyncVoices still takes the facing from the listener's own
    // transform.
    return listener.Ears() != nullptr ? listener.Ears()->Position() : listener.GetTransform().Position();
}

void AudioService::SyncVoices() {
    if (!_listeners.empty()) {
        const Transform& t = _listeners.front()->GetTransform();
        _device->SetListener(ListenerPosition(), t.Forward(), t.Up());
    } else {
        _device->SetListener({}, Vector3::Forward(), Vector3::Up());
    }
    // A finished voice moves to the idle list as its entry is erased, so it is in one list or the
    // other. Until this runs, a finished one-shot still counts towards MaxOneShots.
    std::erase_if(_oneShots, [&](const OneShot& shot) {
        if (!_device->IsBusy(shot.voice)) {
            _idleVoices.push_back(shot.voice);
            return true;
        }
        if (!shot.follows) {
            return false;
        }
        detail::VoiceSettings settings = shot.settings;
        settings.gain = shot.volume * GroupGain(shot.group);
        _device->Apply(shot.voice, settings);
        return false;
    });
    for (AudioSource* source : _sources) {
        source->SyncVoice(*this);
    }
}

std::shared_ptr<AudioClip> AudioService::LoadClip(std::string_view path) {
    if (auto known = _clips.find(path); known != _clips.end()) {
        return known->second;
    }
    std::string key(path);
    std::string error;
    auto clip = _engine->Assets().LoadAs<AudioClip>(key, &error);
    // One line per missing clip, not one per footstep.
    if (!clip) {
        Log::Warning("sound " + key + " cannot be played: " + error);
    }
    // A failed load is cached as null too, so the file is not tried again under this spelling of
    // the path. PlayOneShot ignores a null clip.
    _clips.emplace(std::move(key), clip);
    return clip;
}

void Audio::PlayAt(std::string_view clip, Vector3 position, float volume) {
    AudioService& service = AudioService::Get();
    service.PlayOneShot(service.LoadClip(clip), position, AudioGroup::Effects, volume, true);
}

void Audio::Play2D(std::string_view clip, float volume) {
    AudioService& service = AudioService::Get();
    service.PlayOneShot(service.LoadClip(clip), {}, AudioGroup::Effects, volume, false);
}

void Audio::PlayMusic(const std::string& path) {
    AudioService& service = AudioService::Get();
    // The stored path is in normal form, so the argument must be normalised too, or another
    // spelling of the same file would restart the tune.
    if (service.MusicPath() == AssetDatabase::NormalPath(path)) {
        return;  // already playing: a restart of the level keeps the tune going
    }
    if (std::string error; !service.PlayMusic(path, true, error)) {
        Log::Warning("music: " + error);
    }
}

void Audio::SetVolume(AudioGroup group, float volume) {
    AudioService::Get().SetVolume(group, volume);
}

float Audio::Volume(AudioGroup group) {
    return AudioService::Get().Volume(group);
}

void InstallAudio(Engine& engine) {
    TypeRegistry& types = engine.Types();
    types.RegisterEnum<AudioGroup>("engine.AudioGroup",
                                   {{"Effects", AudioGroup::Effects}, {"Music", AudioGroup::Music}});
    types.Register<AudioSource>("engine.AudioSource");
    types.Register<AudioListener>("engine.AudioListener");
    // Decode goes by content, so Ogg data in a file named .wav loads as well. Its error text
    // becomes a ContentError that names the file.
    engine.Assets().RegisterLoader(".wav",
                                   [](AssetDatabase&, const std::string& path, const std::string& bytes) {
                                       std::string error;
                                       std::shared_ptr<AudioClip> clip = AudioClip::Decode(bytes, error);
                                       if (!clip) {
                                           throw ContentError(path + ": " + error);
                                       }
                                       return std::static_pointer_cast<Asset>(clip);
                                   });
    AudioService& audio = engine.GetService<AudioService>();
    // The callback holds a reference, so the service must live as long as the engine runs its
    // phases. Running after late update lets voices follow the positions objects reached this
    // frame.
    engine.OnPhase(FramePhase::AfterLateUpdate, [&audio] { audio.Update(); });
}

}  // namespace engine
