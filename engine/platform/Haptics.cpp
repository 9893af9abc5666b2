/*
 * Turns a haptic request into a controller rumble and a stored record. The static shortcuts
 * forward to the current engine's service, which maps the kind to motor strengths, rumbles if
 * asked and then appends the pulse. The controller object is created lazily and, once it exists,
 * updated in each PlatformEvents phase.
 */
#include "engine/platform/Haptics.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/detail/GameControllers.h"

namespace engine {

namespace {
struct RumbleStrength {
    std::uint16_t lowFrequency;
    std::uint16_t highFrequency;
    std::uint32_t milliseconds;
};

// A light impact is a short tick, mostly on the light motor; a failure a long, heavy thud.
RumbleStrength RumbleOf(HapticKind kind) {
    switch (kind) {
        case HapticKind::LightImpact:
            // Low motor, high motor, duration: 0x2000 of 65535 is about an eighth of full
            // strength, 0x6000 about three eighths.
            return {0x2000, 0x6000, 60};
        case HapticKind::Success:
            return {0x6000, 0x9000, 180};
        case HapticKind::Failure:
            return {0xD000, 0xB000, 450};
    }
    return {0, 0, 0};
}
}  // namespace

HapticsService::HapticsService(Engine& engine) : _engine(&engine) {
    engine.OnPhase(FramePhase::PlatformEvents, [this] {
        if (_controllers) {
            _controllers->Update();
        }
    });
}

// Defined here, where GameControllers is a complete type, as the unique_ptr member needs to delete
// it.
HapticsService::~HapticsService() = default;

HapticsService& HapticsService::Get() {
    return Engine::Current().GetService<HapticsService>();
}

void HapticsService::Play(HapticKind kind, const HapticOptions& options) {
    // Returning this early means a disabled pulse leaves no record and opens no controllers.
    if (!_enabled) {
        return;
    }
    int rumbled = 0;
    if (options.controllerRumble) {
        if (!_controllers) {
            _controllers = std::make_unique<detail::GameControllers>();
        }
        const RumbleStrength strength = RumbleOf(kind);
        rumbled = _controllers->Rumble(strength.lowFrequency, strength.highFrequency, strength.milliseconds,
                                       options.controllerId);
    }
    // Appended after the rumble because the record stores its count, which stays 0 when no rumble
    // was requested.
    _pulses.push_back({kind, options, _engine->GetTime().frameCount, rumbled});
    if (!_prepared) {
        Log::Info(std::string("Haptic pulse: ") + ToString(kind));
    }
}

void HapticsService::Prepare() {
    if (!_controllers) {
        _controllers = std::make_unique<detail::GameControllers>();
    }
    // Room counts records already held: with 200 kept and capacity 256, 56 more fit before the
    // list reallocates.
    _pulses.reserve(std::max(_pulses.capacity(), PulseRoom));
    _prepared = true;
}

const char* HapticsService::ToString(HapticKind kind) {
    switch (kind) {
        case HapticKind::LightImpact:
            return "light impact";
        case HapticKind::Success:
            return "success";
        case HapticKind::Failure:
            return "failure";
    }
    return "unknown";
}

void Haptics::Play(HapticKind kind, const HapticOptions& options) {
    HapticsService::Get().Play(kind, options);
}

const std::vector<HapticPulse>& Haptics::Pulses() {
    return HapticsService::Get().Pulses();
}

}  // namespace engine
