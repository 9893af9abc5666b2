#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace engine {

/// How one HTTP request ended. Exactly one of: success (a 2xx answer), `networkError` (no answer),
/// `httpError` (any other answer; redirects are not followed, so a 3xx is one).
struct HttpResponse {
    bool networkError = false;  ///< refused, timed out, bad address, too many requests in flight, ...
    bool httpError = false;     ///< answered with a status outside 200..299
    long status = 0;            ///< the answer's status code; 0 without an answer
    /// "HTTP/1.1 302 Found" for an HTTP error, the transport's message for a network error,
    /// empty on success.
    std::string error;
    std::string body;  ///< the answer's body, at most HttpService::MaxBodyBytes
};

using HttpCallback = std::function<void(const HttpResponse&)>;

/// The HTTP client of one engine: requests run on one worker thread; completions are delivered on
/// the main thread in the PlatformEvents phase at the start of a frame. A slow or dead server
/// never slows a frame. Shutting down drops requests still running without calling them back.
class HttpService : public Service {
public:
    /// Requests started and not yet called back; a request beyond this fails at once.
    static constexpr std::size_t MaxRequestsInFlight = 64;
    /// Longest body kept; a longer answer fails as a network error.
    static constexpr std::size_t MaxBodyBytes = 1 << 20;

    explicit HttpService(Engine& engine);
    ~HttpService() override;
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    /// Main thread only. Starts a GET of `url` (http or https only). `timeoutSeconds` bounds the whole
    /// request [Limit: > 0, finite; else ArgumentOutOfRangeError]. `callback` (may be empty) runs on the main
    /// thread at the start of a later frame, also for a request refused over the bound.
    void Get(const std::string& url, double timeoutSeconds, HttpCallback callback);
    /// Requests started and not yet called back (refused ones excluded).
    std::size_t InFlight() const;
    /// Calls back the requests that completed; the engine does this at the start of each frame.
    void DeliverCompletions();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

/// The HTTP calls game code makes, on the current engine's client.
class HttpClient {
public:
    /// See HttpService::Get.
    static void Get(const std::string& url, double timeoutSeconds, HttpCallback callback);
    /// `url` with any user name and password replaced by "***", for log lines.
    static std::string Redacted(std::string_view url);
};

/// Starts the engine's HTTP worker.
void InstallNet(Engine& engine);

}  // namespace engine
