#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

/// A burst of particles emitted at a time of the system's cycle.
struct ParticleBurst {
    /// Seconds into the cycle. [Limit: 0..duration]
    float _time = 0;
    int _count = 10;

    static void Reflect(TypeBuilder<ParticleBurst>& type) {
        type.Field("_time", &ParticleBurst::_time).Field("_count", &ParticleBurst::_count);
    }
};

/// One live particle, in world space.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    /// Seconds lived and seconds to live.
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    Color startColor;
    /// Size in metres and colour at the particle's current age.
    float size = 1;
    Color color;
};

/// CPU particles emitted from the object's position in a cone around its up axis. Simulated every
/// frame (after Update) with or without a window; drawn as camera-facing round sprites.
class ParticleSystem : public Component {
public:
    /// Starts emitting (again, from the start of the cycle); `withChildren` also plays the systems
    /// below this object.
    void Play(bool withChildren = true);
    /// Stops emitting; live particles fade out unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    /// Emitting (and not yet past a non-looping cycle).
    bool IsPlaying() const { return _playing; }
    /// Playing or still showing particles.
    bool IsAlive() const { return _playing || !_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }
    /// Emits `count` particles at once.
    void Emit(int count);

    /// Emission on/off: off stops new particles (rate and bursts) while the system keeps playing.
    bool EmissionEnabled() const { return _emission; }
    void SetEmissionEnabled(bool enabled) { _emission = enabled; }
    /// Particles per second while playing. [Limit: >= 0]
    float RateOverTime() const { return _rateOverTime; }
    void SetRateOverTime(float rate) { _rateOverTime = rate; }
    Color StartColor() const { return _startColor; }
    void SetStartColor(Color color) { _startColor = color; }

    /// Advances the system by `deltaTime` seconds (the engine calls it each frame).
    void Simulate(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<ParticleSystem>& type);

private:
    /// `f` on this system, or on it and every system below it.
    template <class F>
    void ForEachSystem(bool withChildren, bool includeInactive, F&& f);
    void EmitOne();
    void EmitForInterval(float from, float to, float deltaTime);
    void Age(float deltaTime);

    float _duration = 1;
    bool _looping = true;
    bool _playOnAwake = true;
    float _startLifetime = 1;
    float _startSpeed = 3;
    float _startSize = 0.3f;
    Color _startColor = Color::White();
    float _gravityModifier = 0;
    /// Half-angle in degrees of the emission cone around the up axis.
    float _coneAngle = 25;
    int _maxParticles = 500;
    bool _emission = true;
    float _rateOverTime = 10;
    std::vector<ParticleBurst> _bursts;
    bool _colorOverLifetime = false;
    Color _endColor{1, 1, 1, 0};
    /// Size factor by normalised age 0..1; empty keeps the start size.
    AnimationCurve _sizeOverLifetime;

    std::vector<Particle> _particles;
    RandomGenerator _random;
    bool _playing = false;
    float _cycleTime = 0;
    float _emitCarry = 0;
};

}  // namespace engine
