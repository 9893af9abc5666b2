/*
 * Both Add methods follow one path: they ask Accepts, write a JSON line if the file is enabled,
 * then append to an in-memory list. A call made before Initialize therefore reaches neither the
 * file nor the list. The two methods share one _file, and each closes its line with End before
 * returning. Nothing here shortens the lists, so they grow as long as events are accepted.
 */
#include "engine/platform/AnalyticsSdk.h"

#include "engine/core/Log.h"
#include "engine/platform/UtcClock.h"

namespace engine {

AnalyticsSdk::AnalyticsSdk(Engine& engine) : _file(engine.Config().dataDir, "game.jsonl") {
    // A session's events without regrowth: recording one allocates nothing.
    _progressions.reserve(EventsReserved);
    _resources.reserve(EventsReserved);
}

AnalyticsSdk& AnalyticsSdk::Get() {
    return Engine::Current().GetService<AnalyticsSdk>();
}

void AnalyticsSdk::Initialize() {
    _initialized = true;
}

// Logs on each refused call, not just the first, and names the kind, as in "game-analytics
// resource event dropped".
bool AnalyticsSdk::Accepts(const char* kind) const {
    if (!_initialized) {
        Log::Warning(std::string("game-analytics ") + kind + " event dropped: the SDK is not initialised");
    }
    return _initialized;
}

void AnalyticsSdk::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                       const std::string& progression02) {
    if (!Accepts("progression")) {
        return;
    }
    // Fields in name order, as the lines have always had them.
    if (_file.Enabled()) {
        _file.Begin();
        _file.Field("kind", "progression");
        _file.Field("progression01", progression01);
        _file.Field("progression02", progression02);
        _file.Field("status", ToString(status));
        _file.Field("time", UtcClock::UnixSeconds());
        _file.End();
    }
    // Runs even when the file is disabled. Growth past the reserved 256 events can move the
    // elements, so references into ProgressionEvents() must not be held across a call.
    _progressions.push_back({status, progression01, progression02});
}

void AnalyticsSdk::AddResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                    const std::string& itemType, const std::string& itemId) {
    if (!Accepts("resource")) {
        return;
    }
    // Name order puts "kind" sixth here but first in a progression line, so readers must look it
    // up by key, not position.
    if (_file.Enabled()) {
        _file.Begin();
        _file.Field("amount", amount);
        _file.Field("currency", currency);
        _file.Field("flowType", ToString(flowType));
        _file.Field("itemId", itemId);
        _file.Field("itemType", itemType);
        _file.Field("kind", "resource");
        _file.Field("time", UtcClock::UnixSeconds());
        _file.End();
    }
    _resources.push_back({flowType, currency, amount, itemType, itemId});
}

// These words go into the "status" field, so changing one changes the file format.
const char* AnalyticsSdk::ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
        case ProgressionStatus::Undefined:
            break;
    }
    return "Undefined";
}

const char* AnalyticsSdk::ToString(ResourceFlowType flowType) {
    switch (flowType) {
        case ResourceFlowType::Source:
            return "Source";
        case ResourceFlowType::Sink:
            return "Sink";
        case ResourceFlowType::Undefined:
            break;
    }
    return "Undefined";
}

}  // namespace engine
