/*
 * Init only queues callbacks and notes the frame; the PlatformEvents hook registered in the
 * constructor completes it on a later frame. Both LogAppEvent overloads drop events until an
 * initialisation has succeeded, then pass them to Record, which writes the JSON line and keeps the
 * event in memory. SetGameShown works apart from this and may run before initialisation completes.
 */
#include "engine/platform/SocialSdk.h"

#include "engine/core/Log.h"
#include "engine/platform/UtcClock.h"

namespace engine {

SocialSdk::SocialSdk(Engine& engine) : _engine(&engine), _file(engine.Config().dataDir, "social.jsonl") {
    _events.reserve(EventsReserved);  // recording an event moves it in without regrowth
    engine.OnPhase(FramePhase::PlatformEvents, [this] {
        // Strictly greater, so an Init made in frame 10 completes in frame 11 at the earliest,
        // never inside the frame that asked.
        if (_initPending && _engine->GetTime().frameCount > _initRequestFrame) {
            CompleteInit();
        }
    });
}

SocialSdk& SocialSdk::Get() {
    return Engine::Current().GetService<SocialSdk>();
}

void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
    _initCallbacks.push_back(std::move(onInitComplete));
    if (onHideGame) {
        _hideCallbacks.push_back(std::move(onHideGame));
    }
    // An Init made while one is pending joins it and keeps the first request's frame, so repeated
    // calls cannot postpone completion.
    if (!_initPending) {
        _initPending = true;
        _initRequestFrame = _engine->GetTime().frameCount;
    }
}

void SocialSdk::CompleteInit() {
    _initPending = false;
    // Once true it stays true, even if a later Init fails. The callbacks run on failure too, so
    // they learn the result from IsInitialized.
    _initialized = _initialized || !_initFails;
    // Moved out before the loop, so a callback that calls Init again queues for a later frame and
    // leaves this iteration undisturbed.
    auto callbacks = std::move(_initCallbacks);
    _initCallbacks.clear();
    for (auto& callback : callbacks) {
        if (callback) {
            callback();
        }
    }
}

void SocialSdk::ActivateApp() {
    LogAppEvent(ActivateAppEvent, std::nullopt, {});
}

void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            const std::map<std::string, std::string>& parameters) {
    if (!_initialized) {
        Log::Warning("social SDK event '" + name + "' dropped: the SDK is not initialised");
        return;
    }
    Record({name, valueToSum, parameters});
}

void SocialSdk::LogAppEvent(SocialEvent event) {
    if (!_initialized) {
        Log::Warning("social SDK event '" + event.name + "' dropped: the SDK is not initialised");
        return;
    }
    Record(std::move(event));
}

void SocialSdk::SetGameShown(bool shown) {
    // Iterates over a copy, because a callback may call Init, which can grow _hideCallbacks and
    // invalidate its iterators.
    const auto callbacks = _hideCallbacks;
    for (const auto& callback : callbacks) {
        callback(shown);
    }
}

void SocialSdk::Record(SocialEvent event) {
    // Fields in name order, as the lines have always had them.
    if (_file.Enabled()) {
        _file.Begin();
        _file.Field("event", event.name);
        _file.Field("parameters", event.parameters);
        _file.Field("time", UtcClock::UnixSeconds());
        _file.Field("valueToSum", event.valueToSum);
        _file.End();
    }
    _events.push_back(std::move(event));
}

}  // namespace engine
