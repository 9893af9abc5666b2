#include "engine/platform/Haptics.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

HapticsService::HapticsService(Engine& engine) : _engine(&engine) {}

HapticsService& HapticsService::Get() {
    return Engine::Current().GetService<HapticsService>();
}

void HapticsService::Play(HapticKind kind, const HapticOptions& options) {
    _pulses.push_back({kind, options, _engine->GetTime().frameCount});
    Log::Info(std::string("Haptic pulse: ") + ToString(kind));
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
