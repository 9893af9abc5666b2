#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Mallow {

/// Drives the session-ping client: the first one created becomes the live instance, survives
/// every scene change, initialises the MallowAnalytics hub with the "Settings" asset, pings every
/// `SessionPingTime` seconds of real time and turns pause and focus into pause and resume notices.
/// A later copy destroys its object and does nothing else. With pings turned off for the run
/// (`--no-analytics`) the instance stays idle.
class MallowBehaviour : public engine::Component {
public:
    /// Seconds of real time between pings; they go on while the time scale is 0.
    static constexpr double SessionPingTime = 10.0;

    /// The live instance, or null.
    static MallowBehaviour* Instance() { return _instance.Get(); }

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool pauseStatus) override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    engine::Routine SessionPing();
    void HandlePause(bool paused);

    static inline engine::Ref<MallowBehaviour> _instance;
    bool _running = false;  // the live instance with an initialised client
};

}  // namespace Mallow
