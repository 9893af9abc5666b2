#include "game/analytics/mallow/MallowBehaviour.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AnalyticsOptions.h"
#include "game/analytics/mallow/MallowAnalytics.h"

namespace Mallow {

void MallowBehaviour::Awake() {
    if (MallowBehaviour* live = Instance(); live != nullptr && live != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    _instance = engine::Ref<MallowBehaviour>(this);
    if (!engine::AnalyticsOptions::Get().pingsEnabled) {
        engine::Log::Info("Mallow session pings are off for this run");
        return;
    }
    std::shared_ptr<const Settings> settings = Settings::Get();
    if (!settings) {
        return;  // Settings::Get logged why; no address can be built
    }
    MallowAnalytics::Init(std::move(settings));
    _running = true;
}

void MallowBehaviour::Start() {
    // Kept across scene changes from here, not from Awake: moving a root object while its scene
    // wakes would make the scene skip waking the object after it.
    engine::Engine::Current().Scenes().DontDestroyOnLoad(GetGameObject());
    if (_running) {
        StartRoutine(SessionPing());
    }
}

engine::Routine MallowBehaviour::SessionPing() {
    for (;;) {
        co_await engine::RealSeconds(SessionPingTime);
        MallowAnalytics::SessionPingEvent();
    }
}

void MallowBehaviour::OnApplicationPause(bool pauseStatus) {
    if (Instance() != this) {
        return;
    }
    engine::Log::Info(std::string("OnApplicationPause: ") + (pauseStatus ? "True" : "False"));
    HandlePause(pauseStatus);
}

void MallowBehaviour::OnApplicationFocus(bool hasFocus) {
    if (Instance() != this) {
        return;
    }
    engine::Log::Info(std::string("OnApplicationFocus: ") + (hasFocus ? "True" : "False"));
    HandlePause(!hasFocus);
}

void MallowBehaviour::HandlePause(bool paused) {
    if (paused) {
        MallowAnalytics::ApplicationPaused();
    } else {
        MallowAnalytics::ApplicationResumed();
    }
}

}  // namespace Mallow
