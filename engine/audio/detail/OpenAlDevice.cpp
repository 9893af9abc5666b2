// The OpenAL backend of the audio service (OpenAL Soft on the desktop).
#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/detail/AudioDevice.h"
#include "engine/audio/detail/OpenAlLoopback.h"
#include "engine/audio/detail/Wav.h"

namespace engine::detail {

namespace {

// The engine's space is left-handed (+z forward, +x right), OpenAL's right-handed (-z forward).
Vector3 ToAl(Vector3 v) {
    return {v.x, v.y, -v.z};
}

// Four half-second buffers keep music going through a slow frame without holding the file; in the
// browser each refill makes an audio buffer and a buffer-source node, so fewer, larger ones cost less.
constexpr int MusicBuffers = 4;
constexpr double MusicBufferSeconds = 0.5;

// Changes below these are inaudible, so they are not sent: every OpenAL call costs, and in the
// browser each one ends in Web Audio parameter writes. The comparison is with what was last sent,
// so slow drifts still arrive once they add up.
constexpr float GainStep = 1e-3f;
constexpr float PositionStep = 0.01f;  // metres

bool Moved(Vector3 a, Vector3 b, float step) {
    return std::abs(a.x - b.x) > step || std::abs(a.y - b.y) > step || std::abs(a.z - b.z) > step;
}

bool GainChanged(float sent, float gain) {
    // Silence and full volume are always reached exactly.
    return std::abs(sent - gain) > GainStep || ((sent == 0) != (gain == 0)) || ((sent == 1) != (gain == 1));
}

// What a voice was last told; nothing is known of a fresh voice.
struct SentSettings {
    bool known = false;
    VoiceSettings settings;
    ALuint buffer = 0;
};

class OpenAlDevice final : public AudioDevice {
public:
    OpenAlDevice(AudioOutput output, ALCdevice* device, ALCcontext* context)
        : _output(output), _device(device), _context(context) {
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        const std::array<float, 6> ahead{0, 0, -1, 0, 1, 0};  // the browser's layer starts without one
        alListener3f(AL_POSITION, 0, 0, 0);
        alListenerfv(AL_ORIENTATION, ahead.data());
    }

    ~OpenAlDevice() override {
        StopMusic();
        for (const auto& [voice, sent] : _voices) {
            alDeleteSources(1, &voice);
        }
        for (auto& [clip, buffer] : _buffers) {
            alDeleteBuffers(1, &buffer.id);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(_context);
        alcCloseDevice(_device);
    }

    AudioOutput Output() const override { return _output; }

    void Render(std::size_t frames, std::vector<float>& out) override {
        out.assign(frames * 2, 0.0f);
        if (_output != AudioOutput::Loopback || frames == 0) {
            return;
        }
        RenderLoopbackSamples(_device, out.data(), frames);
    }

    // OpenAL's listener stays at the origin facing forward; voices are placed where the listener
    // hears them. A listener move then costs nothing by itself (the browser's OpenAL layer would
    // update every voice, playing or not) and only playing voices are moved, by their next Apply.
    void SetListener(Vector3 position, Vector3 forward, Vector3 up) override {
        _listenerPosition = position;
        _listenerForward = forward.Normalized();
        _listenerRight = Vector3::Cross(up, _listenerForward).Normalized();
        _listenerUp = Vector3::Cross(_listenerForward, _listenerRight);
        if (_listenerForward == Vector3() || _listenerRight == Vector3()) {
            _listenerForward = Vector3::Forward();  // no usable orientation: face the world's forward
            _listenerRight = Vector3::Right();
            _listenerUp = Vector3::Up();
        }
    }

    unsigned CreateVoice() override {
        ALuint voice = 0;
        alGenSources(1, &voice);
        if (alGetError() != AL_NO_ERROR) {
            return 0;
        }
        _voices.emplace(voice, SentSettings{});
        return voice;
    }

    void DestroyVoice(unsigned voice) override {
        if (voice == 0) {
            return;
        }
        const ALuint id = voice;
        alSourceStop(id);
        alDeleteSources(1, &id);
        _voices.erase(id);
    }

    void Start(unsigned voice, const std::shared_ptr<AudioClip>& clip,
               const VoiceSettings& settings) override {
        if (voice == 0 || !clip || clip->Samples().empty()) {
            return;
        }
        alSourceStop(voice);
        // A voice reused for the same clip keeps its buffer and looping: each call is work in the
        // browser's OpenAL layer, and one-shot voices mostly replay the clip they played last.
        const ALuint buffer = BufferOf(clip);
        const auto found = _voices.find(voice);
        SentSettings* sent = found == _voices.end() ? nullptr : &found->second;
        if (sent == nullptr || sent->buffer != buffer) {
            alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
        }
        if (sent == nullptr || !sent->known || sent->settings.loop != settings.loop) {
            alSourcei(voice, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
        }
        if (sent != nullptr) {
            sent->buffer = buffer;
            sent->settings.loop = settings.loop;
        }
        Apply(voice, settings);
        alSourcePlay(voice);
    }

    void Apply(unsigned voice, const VoiceSettings& settings) override {
        const auto found = _voices.find(voice);
        if (found == _voices.end()) {
            return;
        }
        SentSettings& sent = found->second;
        const bool all = !sent.known;
        VoiceSettings& last = sent.settings;
        if (all || GainChanged(last.gain, settings.gain)) {
            alSourcef(voice, AL_GAIN, settings.gain);
            last.gain = settings.gain;
        }
        if (all || last.spatial != settings.spatial) {
            alSourcei(voice, AL_SOURCE_RELATIVE, settings.spatial ? AL_FALSE : AL_TRUE);
            alSourcef(voice, AL_ROLLOFF_FACTOR, settings.spatial ? 1.0f : 0.0f);
        }
        const Vector3 position = settings.spatial ? HeardAt(settings.position) : Vector3();
        if (all || last.spatial != settings.spatial || Moved(last.position, position, PositionStep)) {
            const Vector3 p = ToAl(position);
            alSource3f(voice, AL_POSITION, p.x, p.y, p.z);
            last.position = position;
        }
        last.spatial = settings.spatial;
        if (all || last.minDistance != settings.minDistance) {
            alSourcef(voice, AL_REFERENCE_DISTANCE, settings.minDistance);
            last.minDistance = settings.minDistance;
        }
        if (all || last.maxDistance != settings.maxDistance) {
            alSourcef(voice, AL_MAX_DISTANCE, settings.maxDistance);
            last.maxDistance = settings.maxDistance;
        }
        sent.known = true;
    }

    void Stop(unsigned voice) override {
        if (voice != 0) {
            alSourceStop(voice);
        }
    }

    void SetPaused(unsigned voice, bool paused) override {
        if (voice == 0) {
            return;
        }
        ALint state = 0;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) {
            alSourcePause(voice);
        } else if (!paused && state == AL_PAUSED) {
            alSourcePlay(voice);
        }
    }

    bool IsBusy(unsigned voice) override {
        if (voice == 0) {
            return false;
        }
        ALint state = 0;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
    }

    bool StartMusic(const std::string& file, bool loop, float gain, std::string& error) override {
        auto stream = std::make_unique<WavStream>();
        if (!stream->Open(file, error)) {
            return false;
        }
        StopMusic();
        _music = std::move(stream);
        _musicLoop = loop;
        alGenSources(1, &_musicVoice);
        alGenBuffers(MusicBuffers, _musicBuffers.data());
        alSourcei(_musicVoice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(_musicVoice, AL_ROLLOFF_FACTOR, 0.0f);
        for (ALuint buffer : _musicBuffers) {
            if (!FillMusic(buffer)) {
                break;
            }
            alSourceQueueBuffers(_musicVoice, 1, &buffer);
        }
        alSourcef(_musicVoice, AL_GAIN, gain);
        _musicGain = gain;
        alSourcePlay(_musicVoice);
        return true;
    }

    void StopMusic() override {
        if (_musicVoice == 0) {
            return;
        }
        alSourceStop(_musicVoice);
        alSourcei(_musicVoice, AL_BUFFER, 0);
        alDeleteSources(1, &_musicVoice);
        alDeleteBuffers(MusicBuffers, _musicBuffers.data());
        _musicVoice = 0;
        _music.reset();
    }

    void UpdateMusic(float gain) override {
        if (_musicVoice == 0) {
            return;
        }
        if (GainChanged(_musicGain, gain)) {
            alSourcef(_musicVoice, AL_GAIN, gain);
            _musicGain = gain;
        }
        ALint processed = 0;
        alGetSourcei(_musicVoice, AL_BUFFERS_PROCESSED, &processed);
        bool queued = false;
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(_musicVoice, 1, &buffer);
            if (FillMusic(buffer)) {
                alSourceQueueBuffers(_musicVoice, 1, &buffer);
                queued = true;
            }
        }
        ALint state = 0;
        alGetSourcei(_musicVoice, AL_SOURCE_STATE, &state);
        if (queued && state == AL_STOPPED) {
            alSourcePlay(_musicVoice);  // the queue ran dry during a long frame: carry on
        }
    }

    int AudibleVoices() override {
        int playing = 0;
        for (const auto& [voice, sent] : _voices) {
            ALint state = 0;
            alGetSourcei(voice, AL_SOURCE_STATE, &state);
            playing += state == AL_PLAYING ? 1 : 0;
        }
        return playing;
    }

private:
    // Where the listener hears `position` from: right, up and forward of it.
    Vector3 HeardAt(Vector3 position) const {
        const Vector3 offset = position - _listenerPosition;
        return {Vector3::Dot(offset, _listenerRight), Vector3::Dot(offset, _listenerUp),
                Vector3::Dot(offset, _listenerForward)};
    }

    struct Buffer {
        std::shared_ptr<AudioClip> clip;  // keeps the address the cache is keyed by alive
        ALuint id = 0;
    };

    ALuint BufferOf(const std::shared_ptr<AudioClip>& clip) {
        auto it = _buffers.find(clip.get());
        if (it != _buffers.end()) {
            return it->second.id;
        }
        Buffer buffer{clip, 0};
        alGenBuffers(1, &buffer.id);
        const auto& samples = clip->Samples();
        alBufferData(buffer.id, clip->Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip->SampleRate());
        _buffers.emplace(clip.get(), buffer);
        return buffer.id;
    }

    bool FillMusic(ALuint buffer) {
        const WavLayout& layout = _music->Layout();
        const auto frames = static_cast<std::size_t>(layout.sampleRate * MusicBufferSeconds);
        if (_music->Read(frames, _musicLoop, _scratch) == 0) {
            return false;
        }
        alBufferData(buffer, layout.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, _scratch.data(),
                     static_cast<ALsizei>(_scratch.size() * sizeof(std::int16_t)), layout.sampleRate);
        return true;
    }

    AudioOutput _output;
    ALCdevice* _device;
    ALCcontext* _context;
    std::unordered_map<ALuint, SentSettings> _voices;
    Vector3 _listenerPosition;
    Vector3 _listenerForward = Vector3::Forward();
    Vector3 _listenerRight = Vector3::Right();
    Vector3 _listenerUp = Vector3::Up();
    std::unordered_map<const AudioClip*, Buffer> _buffers;
    std::unique_ptr<WavStream> _music;
    bool _musicLoop = true;
    ALuint _musicVoice = 0;
    float _musicGain = 1;
    std::array<ALuint, MusicBuffers> _musicBuffers{};
    std::vector<std::int16_t> _scratch;
};

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(AudioOutput output, std::string& error) {
    if (output == AudioOutput::None) {
        return nullptr;
    }
    // OpenAL Soft writes its own warnings to stderr (a machine without a sound card); the engine
    // reports what matters itself.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    ALCdevice* device = output == AudioOutput::Loopback ? OpenLoopbackDevice(error) : alcOpenDevice(nullptr);
    if (device == nullptr) {
        if (error.empty()) {
            error = "no sound output device";
        }
        return nullptr;
    }
    std::vector<ALCint> attributes = output == AudioOutput::Loopback
                                         ? LoopbackAttributes(AudioService::LoopbackRate)
                                         : std::vector<ALCint>();
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        error = "cannot create an OpenAL context";
        return nullptr;
    }
    return std::make_unique<OpenAlDevice>(output, device, context);
}

}  // namespace engine::detail
