#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "game/analytics/mallow/IAnalytics.h"
#include "game/analytics/mallow/Settings.h"

namespace Mallow {

/// The hub through which the application talks to every registered client. Its state belongs to
/// the current engine (one per process in the game, a fresh one per test engine); the list of
/// clients is made, with one new Mallow client, on first use.
class MallowAnalytics {
public:
    /// Stores `settings` and initialises every client in list order.
    static void Init(std::shared_ptr<const Settings> settings);
    static void ApplicationPaused();
    static void ApplicationStarted();
    static void ApplicationResumed();
    static void SessionPingEvent();
    static void CustomEvent(const std::string& eventName, const std::string& value);
    /// CustomEvent("level", level in decimal).
    static void SetLevel(int level);

    /// The settings given to the last Init; null before.
    static std::shared_ptr<const Settings> CurrentSettings();
    static const std::vector<std::unique_ptr<Interfaces::IAnalytics>>& Analytics();

    static engine::Event<>& OnApplicationPaused();
    static engine::Event<>& OnApplicationStarted();
    static engine::Event<>& OnApplicationResumed();
    static engine::Event<>& OnSessionPingEvent();
    /// (event name, value)
    static engine::Event<const std::string&, const std::string&>& OnCustomEvent();
};

}  // namespace Mallow
