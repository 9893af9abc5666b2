#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioService.h"
#include "engine/math/Vector3.h"

namespace engine::detail {

/// How one voice sounds: its group's volume already multiplied into `gain`.
struct VoiceSettings {
    float gain = 1;
    bool spatial = false;
    Vector3 position;
    float minDistance = 1;
    float maxDistance = 50;
    bool loop = false;
};

/// An open sound output and its voices (the OpenAL backend; the web build's OpenAL layer speaks
/// the same API). Voices are numbered handles; 0 is none.
class AudioDevice {
public:
    static std::unique_ptr<AudioDevice> Open(AudioOutput output, std::string& error);
    virtual ~AudioDevice() = default;

    virtual AudioOutput Output() const = 0;
    virtual void Render(std::size_t frames, std::vector<float>& out) = 0;
    virtual void SetListener(Vector3 position, Vector3 forward, Vector3 up) = 0;

    virtual unsigned CreateVoice() = 0;
    virtual void DestroyVoice(unsigned voice) = 0;
    /// Plays `clip` on `voice` from its start.
    virtual void Start(unsigned voice, const std::shared_ptr<AudioClip>& clip,
                       const VoiceSettings& settings) = 0;
    virtual void Apply(unsigned voice, const VoiceSettings& settings) = 0;
    virtual void Stop(unsigned voice) = 0;
    virtual void SetPaused(unsigned voice, bool paused) = 0;
    /// Playing or paused, not yet at its end.
    virtual bool IsBusy(unsigned voice) = 0;

    /// Streams the WAV file `file` on the music voice, replacing what played; false with `error`.
    virtual bool StartMusic(const std::string& file, bool loop, float gain, std::string& error) = 0;
    virtual void StopMusic() = 0;
    /// Refills the music's queue and sets its gain; call at least a few times a second.
    virtual void UpdateMusic(float gain) = 0;
    virtual int AudibleVoices() = 0;
};

}  // namespace engine::detail
