#pragma once

#include <memory>
#include <string>

#include "game/analytics/mallow/IAnalytics.h"
#include "game/analytics/mallow/MallowSender.h"
#include "game/analytics/mallow/MallowSession.h"

namespace Mallow {

/// The session-ping client. After `Init` it keeps exactly one current session: it sends a zero
/// session at once, the current session on every ping and pause notice of the hub, starts a new
/// session on every resume notice and stamps the level of a "level" notice on the current session.
class Mallow : public Interfaces::IAnalytics {
public:
    /// Subscribes to the MallowAnalytics hub of the current engine (again after a second Init
    /// replaces the first subscription) and sends the zero session.
    void Init(std::shared_ptr<const Settings> settings) override;

    /// The remembered level label; "0" until a level notice.
    const std::string& Level() const { return _level; }
    /// The current session; null before Init.
    const Events::MallowSession* CurrentSession() const { return _mallowSession.get(); }

private:
    void ApplicationPaused();
    void ApplicationResumed();
    void OnCustomEvent(const std::string& eventName, const std::string& value);
    void SendSessionPingEventHandler();
    void SendZeroSession();
    void Subscribe();
    void Unsubscribe();

    std::unique_ptr<Events::MallowSession> _mallowSession;
    std::unique_ptr<MallowSender> _mallowSender;
    std::string _level = "0";
};

}  // namespace Mallow
