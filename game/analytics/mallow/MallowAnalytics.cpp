/*
 * Keeps the analytics state in a service of the current engine and reaches it through static
 * calls. Init hands the settings to the clients, and the Mallow client attaches its handlers to
 * the events held here. The notice methods then raise those events, which is how a ping or pause
 * reaches a client without the caller knowing it.
 */
#include "game/analytics/mallow/MallowAnalytics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/analytics/mallow/Mallow.h"

namespace Mallow {

namespace {

// The hub's state on one engine.
class Hub : public engine::Service {
public:
    explicit Hub(engine::Engine&) { analytics.push_back(std::make_unique<Mallow>()); }

    std::shared_ptr<const Settings> settings;
    std::vector<std::unique_ptr<Interfaces::IAnalytics>> analytics;
    engine::Event<> applicationPaused;
    engine::Event<> applicationStarted;
    engine::Event<> applicationResumed;
    engine::Event<> sessionPing;
    engine::Event<const std::string&, const std::string&> customEvent;
};

// Looked up on every call rather than cached, so a change of current engine also changes the hub
// in use.
Hub& State() {
    return engine::Engine::Current().GetService<Hub>();
}

}  // namespace

void MallowAnalytics::Init(std::shared_ptr<const Settings> settings) {
    engine::Log::Info("Initializing Mallow");
    Hub& hub = State();
    // Stored before the loop, so a client that asks for CurrentSettings during its own Init
    // already gets the new ones.
    hub.settings = settings;
    // An exception from one client ends the loop, and the clients after it stay uninitialised.
    for (const auto& client : hub.analytics) {
        client->Init(settings);
    }
}

void MallowAnalytics::ApplicationPaused() {
    engine::Log::Info("MallowAnalytics -> ApplicationPaused");
    State().applicationPaused();
}

void MallowAnalytics::ApplicationStarted() {
    engine::Log::Info("MallowAnalytics -> ApplicationStarted");
    State().applicationStarted();
}

void MallowAnalytics::ApplicationResumed() {
    engine::Log::Info("MallowAnalytics -> ApplicationResumed");
    State().applicationResumed();
}

void MallowAnalytics::SessionPingEvent() {
    State().sessionPing();
}

void MallowAnalytics::CustomEvent(const std::string& eventName, const std::string& value) {
    State().customEvent(eventName, value);
}

void MallowAnalytics::SetLevel(int level) {
    // Takes the ordinary custom event route: SetLevel(12) raises "level" with the text "12".
    CustomEvent("level", std::to_string(level));
}

std::shared_ptr<const Settings> MallowAnalytics::CurrentSettings() {
    return State().settings;
}

const std::vector<std::unique_ptr<Interfaces::IAnalytics>>& MallowAnalytics::Analytics() {
    return State().analytics;
}

engine::Event<>& MallowAnalytics::OnApplicationPaused() {
    return State().applicationPaused;
}
engine::Event<>& MallowAnalytics::OnApplicationStarted() {
    return State().applicationStarted;
}
engine::Event<>& MallowAnalytics::OnApplicationResumed() {
    return State().applicationResumed;
}
engine::Event<>& MallowAnalytics::OnSessionPingEvent() {
    return State().sessionPing;
}
engine::Event<const std::string&, const std::string&>& MallowAnalytics::OnCustomEvent() {
    return State().customEvent;
}

}  // namespace Mallow
