/*
 * Runs HTTP GETs through libcurl's multi interface on one worker thread and hands the answers back
 * to the main thread. Get files the callback in `pending` and queues a Request; the worker's Run
 * loop starts it, drives the transfer and pushes a Completion, which DeliverCompletions matches to
 * its callback by id. The two queues and the stop flag are what the threads share under the mutex,
 * while callbacks stay in main-thread data. The multi handle has to exist before the worker starts
 * and until it has been joined.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Holds its own copy of the address, so the worker does not depend on the caller's string.
struct Request {
    std::uint64_t id;
    std::string url;
    long timeoutMs;
};

struct Completion {
    std::uint64_t id;
    HttpResponse response;
};

// One transfer owned by the worker thread.
struct Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    std::string statusLine;
    std::string body;
    bool bodyTooLarge = false;
    // Starts empty, which lets Finish tell whether curl wrote a message and otherwise fall back to
    // curl_easy_strerror.
    char errorText[CURL_ERROR_SIZE] = {};
};

// Called by curl on the worker, possibly many times for one body. The size is checked before
// appending, so `body` cannot exceed the limit; a body of exactly MaxBodyBytes still passes.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer.body.size() + bytes > HttpService::MaxBodyBytes) {
        transfer.bodyTooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// Keeps the status line of the last answer (after 100-continue or redirects, the final one).
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    // curl passes one complete header line per call, and each answer in a chain begins with its
    // own status line, so a later one overwrites an earlier one.
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        transfer.statusLine = line;
    }
    return bytes;
}

// curl's global state belongs to the process, so several services must share a single
// initialisation.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Must run before the easy handle is cleaned up, since the status is read from it. An oversized
// body is tested first because it also makes `result` a write error, whose message would say less.
HttpResponse Finish(const Transfer& transfer, CURLcode result) {
    HttpResponse response;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (transfer.bodyTooLarge) {
        response.networkError = true;
        response.error = "answer body larger than " + std::to_string(HttpService::MaxBodyBytes) + " bytes";
    } else if (result != CURLE_OK) {
        response.networkError = true;
        response.error = transfer.errorText[0] != '\0' ? transfer.errorText : curl_easy_strerror(result);
    } else if (response.status < 200 || response.status > 299) {
        response.httpError = true;
        response.error = !transfer.statusLine.empty() ? transfer.statusLine
                                                      : "HTTP status " + std::to_string(response.status);
    }
    // A body cut short by a network error is dropped, while the body of an HTTP error such as a
    // 404 is kept for the caller.
    if (!response.networkError) {
        response.body = transfer.body;
    }
    return response;
}

}  // namespace

struct HttpService::Impl {
    // Shared with the worker, under `mutex`.
    std::mutex mutex;
    std::deque<Request> submitted;
    std::vector<Completion> completed;
    bool stopping = false;

    // Worker only.
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::thread worker;

    // Main thread only.
    struct Pending {
        std::string url;
        HttpCallback callback;
    };
    // Its size is the in-flight count that Get checks against the limit.
    std::unordered_map<std::uint64_t, Pending> pending;
    // Kept apart from `pending` so that refused requests do not count as in flight; they need no
    // id because the worker never sees them.
    std::vector<std::pair<Pending, HttpResponse>> refused;
    std::uint64_t nextId = 1;

    void Run();
    void Start(const Request& request);
    void CollectFinished();
    void Stop();
    void Deliver(Pending& entry, const HttpResponse& response);
};

// Runs on the worker. Even when no handle can be created, a Completion is pushed, so the callback
// still hears of the failure and the entry leaves `pending`.
void HttpService::Impl::Start(const Request& request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = request.id;
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        HttpResponse response;
        response.networkError = true;
        response.error = "could not create an HTTP transfer";
        std::lock_guard lock(mutex);
        completed.push_back({request.id, std::move(response)});
        return;
    }
    transfer->easy = easy;
    // curl copies this string, so the Request may go away once Start returns.
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for time-outs, which do not mix with a multithreaded program.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);  // never wait for a hanging resolver on cleanup
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_multi_add_handle(multi, easy);
    // curl holds raw pointers to the Transfer and its error buffer. Moving the unique_ptr into the
    // map leaves the object at the same heap address, so they stay valid until the handle is
    // cleaned up.
    transfers.emplace(easy, std::move(transfer));
}

void HttpService::Impl::CollectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        auto it = transfers.find(message->easy_handle);
        if (it == transfers.end()) {
            continue;
        }
        // The order matters: the message does not survive removing the handle, so the result is
        // read first, and `it` supplies the handle for both calls before it is erased.
        Completion completion{it->second->id, Finish(*it->second, message->data.result)};
        curl_multi_remove_handle(multi, it->first);
        curl_easy_cleanup(it->first);
        transfers.erase(it);
        std::lock_guard lock(mutex);
        completed.push_back(std::move(completion));
    }
}

void HttpService::Impl::Run() {
    for (;;) {
        std::deque<Request> fresh;
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                break;
            }
            // Taking the whole queue in one swap keeps the lock short. Start must run after it is
            // released, because its failure path locks the same non-recursive mutex.
            fresh.swap(submitted);
        }
        for (const Request& request : fresh) {
            Start(request);
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        CollectFinished();
        // Woken early by curl_multi_wakeup when a request is submitted or the service stops.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Transfers still running at shutdown are released without a Completion.
    for (auto& [easy, transfer] : transfers) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    transfers.clear();
}

void HttpService::Impl::Stop() {
    {
        // The flag is set before the wakeup, so the woken worker finds it on its next pass instead
        // of going back to polling.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    curl_multi_wakeup(multi);
    if (worker.joinable()) {
        worker.join();
    }
}

// Catches whatever the callback throws, so that one failing callback does not keep the rest of the
// batch from being delivered.
void HttpService::Impl::Deliver(Pending& entry, const HttpResponse& response) {
    if (!entry.callback) {
        return;
    }
    try {
        entry.callback(response);
    } catch (const std::exception& e) {
        Log::Error("exception in the HTTP completion for " + HttpClient::Redacted(entry.url) + ": " +
                   e.what());
    } catch (...) {
        Log::Error("exception in the HTTP completion for " + HttpClient::Redacted(entry.url));
    }
}

HttpService::HttpService(Engine& engine) : _impl(std::make_unique<Impl>()) {
    GlobalInit();
    _impl->multi = curl_multi_init();
    if (_impl->multi == nullptr) {
        throw InvalidOperationError("could not start the HTTP client");
    }
    // Started last among the curl steps, since Run uses `multi` at once; a failed init throws
    // while there is no thread to join.
    _impl->worker = std::thread([impl = _impl.get()] { impl->Run(); });
    engine.OnPhase(FramePhase::PlatformEvents, [this] { DeliverCompletions(); });
}

HttpService::~HttpService() {
    _impl->Stop();
    curl_multi_cleanup(_impl->multi);
}

void HttpService::Get(const std::string& url, double timeoutSeconds, HttpCallback callback) {
    // Written as a negated test so that NaN, which fails every comparison, is rejected too.
    if (!(timeoutSeconds > 0.0 && std::isfinite(timeoutSeconds))) {
        throw ArgumentOutOfRangeError("timeoutSeconds");
    }
    Impl::Pending entry{url, std::move(callback)};
    if (_impl->pending.size() >= MaxRequestsInFlight) {
        HttpResponse response;
        response.networkError = true;
        response.error = "too many HTTP requests in flight (" + std::to_string(MaxRequestsInFlight) + ")";
        Log::Warning("HTTP request to " + HttpClient::Redacted(url) + " refused: " + response.error);
        // Queued rather than called here, so a callback does not run inside the Get that was
        // refused.
        _impl->refused.emplace_back(std::move(entry), std::move(response));
        return;
    }
    const std::uint64_t id = _impl->nextId++;
    // Rounds up, because curl reads 0 as no time-out: 0.0004 s becomes 1 ms. The cap of one day
    // gives 86,400,000 ms, which fits a 32-bit long.
    const long timeoutMs = static_cast<long>(std::ceil(std::min(timeoutSeconds, 86400.0) * 1000.0));
    _impl->pending.emplace(id, std::move(entry));
    {
        std::lock_guard lock(_impl->mutex);
        _impl->submitted.push_back({id, url, timeoutMs});
    }
    // A wakeup sent while the worker is not polling makes its next poll return at once, so the
    // request does not wait out the one-second poll.
    curl_multi_wakeup(_impl->multi);
}

std::size_t HttpService::InFlight() const {
    return _impl->pending.size();
}

// Callbacks run without the lock and on lists already taken out, so they may call Get; a request
// refused meanwhile waits for the next delivery.
void HttpService::DeliverCompletions() {
    std::vector<Completion> done;
    {
        std::lock_guard lock(_impl->mutex);
        done.swap(_impl->completed);
    }
    auto refused = std::move(_impl->refused);
    _impl->refused.clear();
    for (auto& [entry, response] : refused) {
        _impl->Deliver(entry, response);
    }
    for (Completion& completion : done) {
        auto it = _impl->pending.find(completion.id);
        if (it == _impl->pending.end()) {
            continue;
        }
        // Moved out and erased before the call: a Get inside the callback may insert into
        // `pending` and invalidate `it`, and the finished request should no longer take up a slot.
        Impl::Pending entry = std::move(it->second);
        _impl->pending.erase(it);
        _impl->Deliver(entry, completion.response);
    }
}

void HttpClient::Get(const std::string& url, double timeoutSeconds, HttpCallback callback) {
    Engine::Current().GetService<HttpService>().Get(url, timeoutSeconds, std::move(callback));
}

std::string HttpClient::Redacted(std::string_view url) {
    const std::size_t scheme = url.find("://");
    const std::size_t authorityStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    const std::string_view authority = url.substr(
        authorityStart, authorityEnd == std::string_view::npos ? url.npos : authorityEnd - authorityStart);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) {
        return std::string(url);
    }
    return std::string(url.substr(0, authorityStart)) + "***" + std::string(url.substr(authorityStart + at));
}

void InstallNet(Engine& engine) {
    engine.GetService<HttpService>();
}

}  // namespace engine
