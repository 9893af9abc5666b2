#pragma once

#include <string>

#include "engine/core/Engine.h"

namespace engine {

/// How this run reports to analytics services, set by the program from its command line before
/// the first scene loads (`--analytics-url`, `--no-analytics`).
class AnalyticsOptions : public Service {
public:
    explicit AnalyticsOptions(Engine&) {}

    /// Replaces the configured service root for this run when not empty.
    std::string urlOverride;
    /// False turns the session pings off.
    bool pingsEnabled = true;

    static AnalyticsOptions& Get() { return Engine::Current().GetService<AnalyticsOptions>(); }
};

}  // namespace engine
