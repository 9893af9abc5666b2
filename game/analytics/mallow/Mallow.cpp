/*
 * Turns hub notices into session requests. Init builds the sender, attaches four handlers to the
 * MallowAnalytics events, sends one zero-length session and then starts the current one. Each ping
 * or pause moves that session's end to now and sends it, while a resume replaces it with a fresh
 * session. The handlers share _mallowSession and _mallowSender, so Init has to come first.
 */
#include "game/analytics/mallow/Mallow.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/platform/SystemInfo.h"
#include "game/analytics/mallow/DefaultEvents.h"
#include "game/analytics/mallow/MallowAnalytics.h"
#include "game/analytics/mallow/ZeroMallowSession.h"

namespace Mallow {

void Mallow::Init(std::shared_ptr<const Settings> settings) {
    // Checked before anything changes, so a rejected Init leaves the earlier sender, subscriptions
    // and session in place.
    if (!settings) {
        throw engine::ArgumentNullError("settings");
    }
    engine::Log::Info("Mallow initializing");
    const std::string userId = engine::SystemInfo::DeviceUniqueIdentifier();
    _mallowSender = std::make_unique<MallowSender>(userId, std::move(settings));
    Unsubscribe();  // a second Init must not double every notice
    Subscribe();
    SendZeroSession();
    _mallowSession = std::make_unique<Events::MallowSession>();
    _mallowSession->Start();
}

void Mallow::Subscribe() {
    MallowAnalytics::OnApplicationPaused().Add(this, &Mallow::ApplicationPaused);
    MallowAnalytics::OnApplicationResumed().Add(this, &Mallow::ApplicationResumed);
    MallowAnalytics::OnCustomEvent().Add(this, &Mallow::OnCustomEvent);
    MallowAnalytics::OnSessionPingEvent().Add(this, &Mallow::SendSessionPingEventHandler);
}

void Mallow::Unsubscribe() {
    MallowAnalytics::OnApplicationPaused().Remove(this, &Mallow::ApplicationPaused);
    MallowAnalytics::OnApplicationResumed().Remove(this, &Mallow::ApplicationResumed);
    MallowAnalytics::OnCustomEvent().Remove(this, &Mallow::OnCustomEvent);
    MallowAnalytics::OnSessionPingEvent().Remove(this, &Mallow::SendSessionPingEventHandler);
}

void Mallow::SendZeroSession() {
    Events::ZeroMallowSession zero(_level);
    zero.Start();
    zero.Update();
    // Passing the address of a local is fine because SendEvents builds the path string before it
    // returns.
    _mallowSender->SendEvents({&zero});
}

void Mallow::SendSessionPingEventHandler() {
    if (!_mallowSession) {
        engine::Log::Info("SessionPing: Mallow session empty!");
        return;
    }
    // The sent length is end minus start, so the end must move first: a session started 10 seconds
    // ago goes out as 10.
    _mallowSession->Update();
    _mallowSender->SendEvents({_mallowSession.get()});
}

void Mallow::ApplicationPaused() {
    if (!_mallowSession) {
        engine::Log::Info("Mallow session empty on pause!");
        return;
    }
    _mallowSession->Update();
    _mallowSender->SendEvents({_mallowSession.get()});
}

void Mallow::ApplicationResumed() {
    _mallowSession = std::make_unique<Events::MallowSession>();
    _mallowSession->Start();
}

void Mallow::OnCustomEvent(const std::string& eventName, const std::string& value) {
    // Only the level event matters here. Without a session the value is dropped and _level keeps
    // its old text.
    if (!_mallowSession || eventName != DefaultEvents::Level) {
        return;
    }
    _level = value;
    _mallowSession->SetLevel(value);
}

}  // namespace Mallow
