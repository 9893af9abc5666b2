#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

namespace detail {
class GameControllers;
}

/// The kinds of haptic pulse the device plays.
enum class HapticKind { LightImpact, Success, Failure };

/// How a pulse is to be played.
struct HapticOptions {
    /// Plain vibration on devices without a haptic engine.
    bool vibrationFallback = false;
    /// Also rumble game controllers (the `Haptics` shortcuts turn this on).
    bool controllerRumble = false;
    /// The controller to rumble, as its SDL joystick instance id; -1 means none in particular:
    /// every connected controller rumbles.
    int controllerId = -1;
};

/// One pulse as it was requested.
struct HapticPulse {
    HapticKind kind = HapticKind::LightImpact;
    HapticOptions options;
    /// The engine frame the pulse was requested in.
    std::uint64_t frame = 0;
    /// How many game controllers took the pulse's rumble; 0 without one.
    int rumbledControllers = 0;
};

/// The haptics of one engine. Every pulse is kept in memory, in request order, and, until
/// `Prepare`, logged as an information line ("Haptic pulse: light impact"). This build has no device haptics;
/// a pulse with `controllerRumble` also rumbles connected game controllers (both motors, strengths out of
/// 65535): light impact 0x2000/0x6000 for 60 ms, success 0x6000/0x9000 for 180 ms, failure 0xD000/0xB000 for
/// 450 ms (low/high frequency). Controllers may be plugged in and out at any time and need no window; with
/// none, or without SDL, the record and the log line are all a pulse produces.
class HapticsService : public Service {
public:
    explicit HapticsService(Engine& engine);
    ~HapticsService() override;
    HapticsService(const HapticsService&) = delete;
    HapticsService& operator=(const HapticsService&) = delete;
    /// The current engine's haptics.
    static HapticsService& Get();

    /// Plays and records the pulse; while haptics are switched off (the player's setting) it
    /// does nothing.
    void Play(HapticKind kind, const HapticOptions& options = {});
    /// Makes ahead what pulses need (the controllers' rumble, room for `PulseRoom` records) and
    /// stops the per-pulse log line (the records stay), so that a pulse in the middle of a race
    /// allocates nothing.
    void Prepare();
    static constexpr std::size_t PulseRoom = 256;
    void SetEnabled(bool enabled) { _enabled = enabled; }
    bool Enabled() const { return _enabled; }
    const std::vector<HapticPulse>& Pulses() const { return _pulses; }
    void ClearPulses() { _pulses.clear(); }

    /// "light impact", "success" or "failure".
    static const char* ToString(HapticKind kind);

private:
    Engine* _engine;
    std::vector<HapticPulse> _pulses;
    bool _prepared = false;
    bool _enabled = true;
    // Opened on the first rumble, so engines that never rumble never start SDL.
    std::unique_ptr<detail::GameControllers> _controllers;
};

/// Haptic pulses on the current engine; without a running engine every call throws
/// InvalidOperationError.
class Haptics {
public:
    static void Play(HapticKind kind, const HapticOptions& options = {});
    /// The shortcuts the game calls also rumble every connected game controller.
    static void LightImpact() { Play(HapticKind::LightImpact, {.controllerRumble = true}); }
    static void Success() { Play(HapticKind::Success, {.controllerRumble = true}); }
    static void Failure() { Play(HapticKind::Failure, {.controllerRumble = true}); }
    /// Every pulse requested on the current engine, oldest first.
    static const std::vector<HapticPulse>& Pulses();
};

}  // namespace engine
