/*
 * Steps one component's particles on the CPU while it is registered with the render service, from
 * OnEnable to OnDisable. Simulate first ages and compacts the live list, then emits for the
 * stretch of cycle the step covered, so a new particle is first moved in the following step. Rate,
 * bursts and direct Emit calls all end in EmitOne, which enforces the cap. Play and Stop only set
 * the playing flag and the counters that Simulate reads, and with the default arguments they reach
 * the systems below as well.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/math/Mathf.h"
#include "engine/render/RenderService.h"

namespace engine {

namespace {
constexpr Vector3 Gravity{0, -9.81f, 0};
}

void ParticleSystem::Awake() {
    // Each system draws from its own generator so that effects never shift the game's random draws.
    _random.Seed(Engine::Current().Config().seed ^ std::hash<std::string>{}(Describe()));
}

void ParticleSystem::OnEnable() {
    Engine::Current().GetService<RenderService>().Add(*this);
    // Room for the particles a cycle keeps alive (its rate over a lifetime, its bursts), so that
    // the first plays in a race do not grow the list.
    std::size_t expected =
        static_cast<std::size_t>(std::ceil(std::max(0.0f, _rateOverTime * _startLifetime)));
    for (const ParticleBurst& burst : _bursts) {
        expected += static_cast<std::size_t>(std::max(0, burst._count));
    }
    // With the default settings ceil(10 * 1) = 10 and no bursts, so 11 places are reserved, far
    // below the cap of 500. A negative cap counts as 0.
    _particles.reserve(std::min(expected + 1, static_cast<std::size_t>(std::max(0, _maxParticles))));
    if (_playOnAwake) {
        // Only this system starts: a system on a child has its own flag and its own OnEnable.
        Play(false);
    }
}

void ParticleSystem::OnDisable() {
    Engine::Current().GetService<RenderService>().Remove(*this);
    _playing = false;
    // Disabling drops the live particles at once, so nothing is left to fade out when the system
    // is enabled again.
    _particles.clear();
}

template <class F>
void ParticleSystem::ForEachSystem(bool withChildren, bool includeInactive, F&& f) {
    if (withChildren) {
        GetGameObject().ForEachComponentInChildren<ParticleSystem>(f, includeInactive);
    } else {
        f(*this);
    }
}

// Live particles are kept, so a replay adds to them. Inactive systems are passed over here, while
// Stop and Clear reach them too.
void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, false, [](ParticleSystem& system) {
        system._playing = true;
        system._cycleTime = 0;
        system._emitCarry = 0;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEachSystem(withChildren, true, [clear](ParticleSystem& system) {
        system._playing = false;
        if (clear) {
            system._particles.clear();
        }
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, true, [](ParticleSystem& system) { system._particles.clear(); });
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        EmitOne();
    }
}

void ParticleSystem::EmitOne() {
    // At the cap the request is dropped, not queued. A cap of zero or less emits nothing.
    if (static_cast<int>(_particles.size()) >= _maxParticles) {
        return;
    }
    // A uniform direction inside the cone around the object's up axis.
    const float cosMax = std::cos(Mathf::Clamp(_coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
    // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's cap
    // instead of crowding them at the axis. For 25 degrees cosMax is about 0.906, so a draw of 0.5
    // gives 0.953, about 17.6 degrees off the axis.
    const float cosTheta = 1 - _random.Value() * (1 - cosMax);
    // Rounding could push the difference just below zero, and its root would then be NaN.
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = _random.Value() * 2 * Mathf::PI;
    const Vector3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
    Particle p;
    p.position = GetTransform().Position();
    p.velocity = GetTransform().Rotation() * local * _startSpeed;
    // The lower bound keeps the division by lifetime in Age valid.
    p.lifetime = std::max(1e-3f, _startLifetime);
    p.startSize = p.size = _startSize;
    p.startColor = p.color = _startColor;
    _particles.push_back(p);
}

// One pass: ages each particle and moves the ones still alive up over the expired ones, in order.
void ParticleSystem::Age(float deltaTime) {
    const Vector3 fall = Gravity * _gravityModifier * deltaTime;
    const bool sized = _sizeOverLifetime.Length() > 0;
    std::size_t kept = 0;
    for (Particle& p : _particles) {
        p.age += deltaTime;
        if (p.age >= p.lifetime) {
            continue;
        }
        // Velocity changes before position, so the move already uses this step's fall.
        p.velocity += fall;
        p.position += p.velocity * deltaTime;
        const float t = Mathf::Clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.size = p.startSize * (sized ? _sizeOverLifetime.Evaluate(t) : 1.0f);
        // The end colour is a factor on the start colour, not a replacement. The default (1, 1, 1,
        // 0) leaves the hue alone and halves the alpha at half the lifetime.
        p.color = _colorOverLifetime ? p.startColor * Color::LerpUnclamped(Color::White(), _endColor, t)
                                     : p.startColor;
        // `kept` never runs ahead of the particle being read, so the copy overwrites only slots
        // already visited.
        _particles[kept++] = p;
    }
    _particles.resize(kept);
}

// Emission over the cycle interval [from, to): the rate's share and the bursts due in it.
void ParticleSystem::EmitForInterval(float from, float to, float deltaTime) {
    if (!_emission) {
        return;
    }
    // The fraction of a particle left over waits for later steps. At rate 10 and steps of 0.016 s
    // each adds 0.16, so the seventh reaches 1.12, emits one and carries 0.12.
    _emitCarry += std::max(0.0f, _rateOverTime) * deltaTime;
    const int count = static_cast<int>(_emitCarry);
    _emitCarry -= static_cast<float>(count);
    Emit(count);
    for (const ParticleBurst& burst : _bursts) {
        // The end is excluded so that a burst on the border of two steps fires in the later one
        // only.
        if (burst._time >= from && burst._time < to) {
            Emit(burst._count);
        }
    }
}

void ParticleSystem::Simulate(float deltaTime) {
    // Most effects lie idle: with nothing to age and no cycle running there is nothing to do.
    if (!IsAlive()) {
        return;
    }
    Age(deltaTime);
    // A stopped system still ages what is left but emits nothing new.
    if (!_playing) {
        return;
    }
    const float duration = std::max(1e-3f, _duration);
    const float from = _cycleTime;
    _cycleTime += deltaTime;
    if (_cycleTime < duration) {
        EmitForInterval(from, _cycleTime, deltaTime);
        return;
    }
    // The step crossed the end of the cycle, so it is emitted in two parts. With a duration of 1,
    // a step of 0.1 from 0.95 emits 0.05 s here and, when looping, 0.05 s from the new cycle's
    // start.
    EmitForInterval(from, duration, duration - from);
    if (!_looping) {
        _playing = false;
        return;
    }
    _cycleTime = std::fmod(_cycleTime - duration, duration);
    EmitForInterval(0, _cycleTime, _cycleTime);
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& type) {
    // Only settings are listed; the live particles, cycle clock and carry are runtime state and
    // stay out.
    type.Field("_duration", &ParticleSystem::_duration)
        .Field("_looping", &ParticleSystem::_looping)
        .Field("_playOnAwake", &ParticleSystem::_playOnAwake)
        .Field("_startLifetime", &ParticleSystem::_startLifetime)
        .Field("_startSpeed", &ParticleSystem::_startSpeed)
        .Field("_startSize", &ParticleSystem::_startSize)
        .Field("_startColor", &ParticleSystem::_startColor)
        .Field("_gravityModifier", &ParticleSystem::_gravityModifier)
        .Field("_coneAngle", &ParticleSystem::_coneAngle)
        .Field("_maxParticles", &ParticleSystem::_maxParticles)
        .Field("_emission", &ParticleSystem::_emission)
        .Field("_rateOverTime", &ParticleSystem::_rateOverTime)
        .Field("_bursts", &ParticleSystem::_bursts)
        .Field("_colorOverLifetime", &ParticleSystem::_colorOverLifetime)
        .Field("_endColor", &ParticleSystem::_endColor)
        .Field("_sizeOverLifetime", &ParticleSystem::_sizeOverLifetime);
}

}  // namespace engine
