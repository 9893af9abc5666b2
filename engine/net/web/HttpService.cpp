/*
 * Runs HTTP GETs through the page's fetch and hands the results to callbacks from the frame loop.
 * Get files a request under an id and starts the fetch; knockabout_http_done finds the service by
 * its token, and Impl::Answered moves the request from `inFlight` to `completed`, which
 * DeliverCompletions empties. Requests that Get turns down go straight to `completed`, so callers
 * hear of every outcome but a bad time-out the same way, never from inside Get.
 */
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/RequestBackoff.h"

// The web build's HTTP client: each request is one fetch() of the page, with an abort timer for
// the time-out. The browser calls back on the main thread between frames; the answer waits in
// `completed` until the next frame's PlatformEvents phase, as on the desktop. The browser shows
// every failed fetch in its console, so after a network failure requests to the same server are
// held (answered at once as failed, no fetch) for a wait that doubles with each further failure.

// Starts the fetch of request `id` for service `token`; the answer comes back through
// knockabout_http_done. Only http and https addresses get here.
// clang-format off
EM_JS(void, knockabout_http_start,
      (unsigned token, unsigned id, const char* url, double timeoutMs, double maxBytes), {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), timeoutMs);
    const done = (status, networkError, error, bytes) => {
        clearTimeout(timer);
        const errorText = allocateUTF8(error);
        const body = _malloc(Math.max(1, bytes.length));
        HEAPU8.set(bytes, body);
        _knockabout_http_done(token, id, status, networkError, errorText, body, bytes.length);
        _free(errorText);
        _free(body);
    };
    fetch(UTF8ToString(url), {signal: controller.signal, cache: "no-store"})
        .then(response => response.arrayBuffer().then(buffer => {
            if (buffer.byteLength > maxBytes) {
                // The size is known only once the whole body has been read, so this limits what is
                // copied into the program's memory, not what is downloaded. A body of exactly
                // `maxBytes` still passes.
                done(response.status, 1, "answer body larger than " + maxBytes + " bytes", new Uint8Array(0));
            } else {
                // The status text can be empty, as it is over HTTP/2; trim() then turns "HTTP 404
                // " into "HTTP 404".
                const error = response.status >= 400 ? "HTTP " + response.status + " " + response.statusText : "";
                done(response.status, 0, error.trim(), new Uint8Array(buffer));
            }
        }))
        .catch(e => done(0, 1, controller.signal.aborted ? "timed out after " + timeoutMs + " ms" : String(e),
                         new Uint8Array(0)));
});
// clang-format on

namespace engine {

namespace {
constexpr double FirstWaitSeconds = 10;
constexpr double LongestWaitSeconds = 300;
}  // namespace

// A request sits in `inFlight` or in `completed`, not in both, and takes its callback along when
// it moves.
struct HttpService::Impl {
    struct Pending {
        std::string url;
        HttpCallback callback;
    };
    struct Completion {
        Pending pending;
        HttpResponse response;
    };

    unsigned token = 0;
    std::unordered_map<unsigned, Pending> inFlight;
    RequestBackoff backoff{FirstWaitSeconds, LongestWaitSeconds};
    std::vector<Completion> completed;
    // Ids are unique only within one service; the token tells services apart.
    unsigned nextId = 1;

    void Answered(unsigned id, HttpResponse response) {
        const auto it = inFlight.find(id);
        if (it == inFlight.end()) {
            return;
        }
        const std::string origin = RequestBackoff::Origin(it->second.url);
        // Time-outs and oversized answers count as failures here too, while an HTTP error such as
        // 404 or 500 shows that the server is reachable and ends the spell.
        if (response.networkError) {
            // emscripten_get_now gives milliseconds and the backoff counts in seconds. Get must
            // read the same clock, or the stored end of the wait would mean nothing. The message
            // is logged only for the failure that begins a spell.
            if (backoff.Failed(origin, emscripten_get_now() / 1000.0)) {
                Log::Info("HTTP requests to " + HttpClient::Redacted(origin) + " wait " +
                          std::to_string(static_cast<int>(FirstWaitSeconds)) +
                          " s after this failure, twice as long after each further one (at most " +
                          std::to_string(static_cast<int>(LongestWaitSeconds)) + " s)");
            }
        } else {
            backoff.Answered(origin);
        }
        // The entry is moved out before the erase, which destroys what is left of it.
        completed.push_back({std::move(it->second), std::move(response)});
        inFlight.erase(it);
    }
};

namespace {
// Tokens count up and are not handed out again when a service goes, so a late answer cannot reach
// a newer service.
unsigned nextToken = 1;

// The live services' answer handlers by token, so that an answer arriving after its service went
// away is dropped.
std::unordered_map<unsigned, std::function<void(unsigned, HttpResponse)>>& Answers() {
    static std::unordered_map<unsigned, std::function<void(unsigned, HttpResponse)>> answers;
    return answers;
}

HttpResponse NetworkError(std::string text) {
    HttpResponse response;
    response.networkError = true;
    response.error = std::move(text);
    return response;
}
}  // namespace

HttpService::HttpService(Engine& engine) : _impl(std::make_unique<Impl>()) {
    _impl->token = nextToken++;
    // The handler holds a plain pointer to Impl, which stays valid because the destructor removes
    // the handler before `_impl` is freed.
    Answers()[_impl->token] = [impl = _impl.get()](unsigned id, HttpResponse response) {
        impl->Answered(id, std::move(response));
    };
    engine.OnPhase(FramePhase::PlatformEvents, [this] { DeliverCompletions(); });
}

HttpService::~HttpService() {
    // Fetches still running are not aborted; their answers find no handler and are dropped, and
    // their callbacks do not run.
    Answers().erase(_impl->token);
}

void HttpService::Get(const std::string& url, double timeoutSeconds, HttpCallback callback) {
    // Written as a negated test so that NaN, which fails every comparison, is rejected as well.
    if (!(timeoutSeconds > 0.0 && std::isfinite(timeoutSeconds))) {
        throw ArgumentOutOfRangeError("timeoutSeconds");
    }
    Impl::Pending entry{url, std::move(callback)};
    if (_impl->inFlight.size() >= MaxRequestsInFlight) {
        HttpResponse refused =
            NetworkError("too many HTTP requests in flight (" + std::to_string(MaxRequestsInFlight) + ")");
        Log::Warning("HTTP request to " + HttpClient::Redacted(url) + " refused: " + refused.error);
        // Refusals bypass Impl::Answered, so they neither lengthen a server's wait nor end it.
        _impl->completed.push_back({std::move(entry), std::move(refused)});
        return;
    }
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        _impl->completed.push_back(
            {std::move(entry), NetworkError("only http and https addresses are fetched")});
        return;
    }
    // Only new requests are held; those already in flight to the same origin run on.
    const double held = _impl->backoff.HeldFor(RequestBackoff::Origin(url), emscripten_get_now() / 1000.0);
    if (held > 0) {
        // The cast drops the fraction, so 9.7 seconds left reads as "9 s to go".
        _impl->completed.push_back(
            {std::move(entry), NetworkError("held after a failure of this server, " +
                                            std::to_string(static_cast<int>(held)) + " s to go")});
        return;
    }
    const unsigned id = _impl->nextId++;
    // The request is filed before the fetch starts, because the answer is matched by id and an
    // unknown id is ignored.
    _impl->inFlight.emplace(id, std::move(entry));
    // Rounding up keeps a tiny time-out from becoming 0: 0.0004 s is 0.4 ms and is passed as 1.
    // The cap of 86400 s gives 86,400,000 ms, which fits the 32-bit delay of setTimeout. The
    // script converts the address to its own string during this call, so the pointer is not needed
    // afterwards.
    knockabout_http_start(_impl->token, id, url.c_str(),
                          std::ceil(std::min(timeoutSeconds, 86400.0) * 1000.0),
                          static_cast<double>(MaxBodyBytes));
}

std::size_t HttpService::InFlight() const {
    return _impl->inFlight.size();
}

void HttpService::DeliverCompletions() {
    // The batch is taken out first, because a callback may call Get, which can append to
    // `completed`. Such an entry waits for the next delivery instead of disturbing this loop.
    std::vector<Impl::Completion> done = std::move(_impl->completed);
    _impl->completed.clear();
    for (Impl::Completion& completion : done) {
        // Calling an empty std::function would throw, so a request without a callback just ends
        // here.
        if (!completion.pending.callback) {
            continue;
        }
        // A std::exception from one callback is logged, and the rest of the batch still runs.
        try {
            completion.pending.callback(completion.response);
        } catch (const std::exception& e) {
            Log::Error("exception in the HTTP completion for " +
                       HttpClient::Redacted(completion.pending.url) + ": " + e.what());
        }
    }
}

}  // namespace engine

// Called from the script when a fetch ends. The script frees `error` and `body` as soon as this
// returns, so both are copied into the response.
extern "C" EMSCRIPTEN_KEEPALIVE void knockabout_http_done(unsigned token, unsigned id, int status,
                                                          int networkError, const char* error,
                                                          const char* body, int bodyLength) {
    const auto answer = engine::Answers().find(token);
    if (answer == engine::Answers().end()) {
        return;
    }
    engine::HttpResponse response;
    response.status = status;
    response.networkError = networkError != 0;
    response.httpError = !response.networkError && status >= 400;
    response.error = error;
    if (!response.networkError) {
        // The length is passed explicitly because the body has no terminator and may contain zero
        // bytes.
        response.body.assign(body, static_cast<std::size_t>(bodyLength));
    }
    // This only queues the response; the game's callback runs later, from DeliverCompletions.
    answer->second(id, std::move(response));
}
