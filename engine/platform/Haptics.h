#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

/// The kinds of haptic pulse the device plays.
enum class HapticKind { LightImpact, Success, Failure };

/// How a pulse is to be played.
struct HapticOptions {
    /// Plain vibration on devices without a haptic engine.
    bool vibrationFallback = false;
    /// Also rumble a game controller.
    bool controllerRumble = false;
    /// The controller to rumble; -1 means none in particular.
    int controllerId = -1;
};

/// One pulse as it was requested.
struct HapticPulse {
    HapticKind kind = HapticKind::LightImpact;
    HapticOptions options;
    /// The engine frame the pulse was requested in.
    std::uint64_t frame = 0;
};

/// The haptics of one engine. Every pulse is kept in memory, in request order, and logged as an
/// information line ("Haptic pulse: light impact"). This build has no device haptics and no
/// game-controller rumble, so the record and the log line are all a pulse produces.
class HapticsService : public Service {
public:
    explicit HapticsService(Engine& engine);
    /// The current engine's haptics.
    static HapticsService& Get();

    void Play(HapticKind kind, const HapticOptions& options = {});
    const std::vector<HapticPulse>& Pulses() const { return _pulses; }
    void ClearPulses() { _pulses.clear(); }

    /// "light impact", "success" or "failure".
    static const char* ToString(HapticKind kind);

private:
    Engine* _engine;
    std::vector<HapticPulse> _pulses;
};

/// Haptic pulses on the current engine; without a running engine every call throws
/// InvalidOperationError.
class Haptics {
public:
    static void Play(HapticKind kind, const HapticOptions& options = {});
    static void LightImpact() { Play(HapticKind::LightImpact); }
    static void Success() { Play(HapticKind::Success); }
    static void Failure() { Play(HapticKind::Failure); }
    /// Every pulse requested on the current engine, oldest first.
    static const std::vector<HapticPulse>& Pulses();
};

}  // namespace engine
