#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/detail/JsonLines.h"

namespace engine {

/// The signed-in user of the social network.
struct AccessToken {
    std::string userId;
    std::vector<std::string> permissions;  ///< granted permissions, in the order granted
};

/// The answer to a login request.
struct LoginResult {
    std::string error;  ///< empty unless the request failed
    bool cancelled = false;
    std::optional<AccessToken> accessToken;
};

/// The answer to a login-status request.
struct LoginStatusResult {
    std::string error;  ///< empty unless the request failed
    bool failed = false;
    AccessToken accessToken;
};

/// The answer to a share request.
struct ShareResult {
    std::string error;  ///< empty unless the request failed
    bool cancelled = false;
    std::string postId;  ///< empty when the network gave none
};

/// One app event as the social-network SDK recorded it.
struct SocialEvent {
    std::string name;
    std::optional<float> valueToSum;
    std::map<std::string, std::string> parameters;
};

/// The social-network SDK layer of one engine: initialisation (completed at the start of the frame
/// after it was asked for), app activation and app events. Every accepted event is kept in memory
/// and appended as one JSON line to "analytics/social.jsonl" in the data folder. Events sent while
/// the SDK is not initialised are dropped (with a warning).
class SocialSdk : public Service {
public:
    /// The app-activation event's name.
    static constexpr const char* ActivateAppEvent = "activate_app";

    explicit SocialSdk(Engine& engine);
    /// The current engine's SDK.
    static SocialSdk& Get();

    bool IsInitialized() const { return _initialized; }
    /// Begins initialising. At the start of the next frame the SDK is initialised (unless made to
    /// fail) and `onInitComplete` runs. `onHideGame(isGameShown)` runs whenever the SDK's own screen
    /// covers (false) or uncovers (true) the game. Either callback may be empty.
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame);
    void ActivateApp();
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const std::map<std::string, std::string>& parameters);
    /// The same for an event made ahead (at a level's start): recording it allocates nothing.
    void LogAppEvent(SocialEvent event);

    bool IsLoggedIn() const { return _accessToken.has_value(); }
    const std::optional<AccessToken>& CurrentAccessToken() const { return _accessToken; }
    /// The SDK's login screen sets the user; tests set it directly. Empty: signed out.
    void SetCurrentAccessToken(std::optional<AccessToken> token) { _accessToken = std::move(token); }

    /// The SDK's own screen covers (false) or uncovers (true) the game: calls the hide callbacks.
    void SetGameShown(bool shown);
    /// Makes later initialisations fail (as when the network's service cannot be reached).
    void SetInitFails(bool fails) { _initFails = fails; }

    /// Accepted events, oldest first.
    const std::vector<SocialEvent>& Events() const { return _events; }
    /// Empty without a data folder.
    const std::string& FilePath() const { return _file.Path(); }

private:
    void CompleteInit();
    void Record(SocialEvent event);
    static constexpr std::size_t EventsReserved = 256;

    Engine* _engine;
    detail::JsonLines _file;
    std::vector<SocialEvent> _events;
    std::vector<std::function<void()>> _initCallbacks;
    std::vector<std::function<void(bool)>> _hideCallbacks;
    std::optional<AccessToken> _accessToken;
    std::uint64_t _initRequestFrame = 0;
    bool _initPending = false;
    bool _initialized = false;
    bool _initFails = false;
};

}  // namespace engine
