#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/detail/JsonLines.h"

namespace engine {

enum class ProgressionStatus { Undefined, Start, Complete, Fail };
/// Source: the currency was earned; Sink: it was spent.
enum class ResourceFlowType { Undefined, Source, Sink };

struct ProgressionEvent {
    ProgressionStatus status = ProgressionStatus::Undefined;
    std::string progression01;
    std::string progression02;
};

struct ResourceEvent {
    ResourceFlowType flowType = ResourceFlowType::Undefined;
    std::string currency;
    float amount = 0;
    std::string itemType;
    std::string itemId;
};

/// The game-analytics SDK layer of one engine: progression and resource events, accepted once
/// `Initialize` was called (earlier ones are dropped with a warning), kept in memory and appended
/// as JSON lines, in order, to "analytics/game.jsonl" in the data folder.
class AnalyticsSdk : public Service {
public:
    explicit AnalyticsSdk(Engine& engine);
    /// The current engine's SDK.
    static AnalyticsSdk& Get();

    /// Takes effect at once; again is a no-op.
    void Initialize();
    bool IsInitialized() const { return _initialized; }
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                             const std::string& progression02);
    void AddResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                          const std::string& itemType, const std::string& itemId);

    const std::vector<ProgressionEvent>& ProgressionEvents() const { return _progressions; }
    const std::vector<ResourceEvent>& ResourceEvents() const { return _resources; }
    /// Empty without a data folder.
    const std::string& FilePath() const { return _file.Path(); }

    static const char* ToString(ProgressionStatus status);
    static const char* ToString(ResourceFlowType flowType);

private:
    bool Accepts(const char* kind) const;
    static constexpr std::size_t EventsReserved = 256;

    detail::JsonLines _file;
    std::vector<ProgressionEvent> _progressions;
    std::vector<ResourceEvent> _resources;
    bool _initialized = false;
};

}  // namespace engine
