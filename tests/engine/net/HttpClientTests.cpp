#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/net/HttpClient.h"
#include "tests/engine/net/LoopbackServer.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::HttpClient;
using engine::HttpResponse;
using engine::HttpService;
using engine::testing::LoopbackServer;
using engine::testing::RefusingPort;

class HttpClientTest : public engine::testing::EngineFixture {
protected:
    HttpClientTest() { engine::InstallNet(GetEngine()); }

    // Steps frames until `done` holds or `cap` of wall-clock time has passed.
    template <class Pred>
    bool StepUntil(Pred done, std::chrono::seconds cap = std::chrono::seconds(15)) {
        const auto end = std::chrono::steady_clock::now() + cap;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            GetEngine().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Gets `url` and steps frames until it has been called back.
    HttpResponse Fetch(const std::string& url, double timeout = 5.0) {
        std::optional<HttpResponse> result;
        HttpClient::Get(url, timeout, [&](const HttpResponse& r) { result = r; });
        EXPECT_TRUE(StepUntil([&] { return result.has_value(); }));
        return result.value_or(HttpResponse{});
    }

    LoopbackServer _server;
};

TEST_F(HttpClientTest, SuccessCarriesStatusAndBody) {
    const HttpResponse empty = Fetch(_server.Root() + "status/204");
    EXPECT_FALSE(empty.httpError);
    EXPECT_EQ(empty.status, 204);
    const HttpResponse r = Fetch(_server.Root() + "hello/world");
    EXPECT_FALSE(r.networkError);
    EXPECT_FALSE(r.httpError);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.body, "ok");
    EXPECT_EQ(_server.Paths(), (std::vector<std::string>{"/status/204", "/hello/world"}));
}

TEST_F(HttpClientTest, EveryAnswerOutside2xxIsAnErrorWithTheStatusLine) {
    const struct {
        int status;
        const char* line;
    } cases[] = {{404, "HTTP/1.1 404 Not Found"},
                 {500, "HTTP/1.1 500 Internal Server Error"},
                 {400, "HTTP/1.1 400 Bad Request"},
                 {302, "HTTP/1.1 302 Found"},
                 {304, "HTTP/1.1 304 Not Modified"}};
    for (const auto& c : cases) {
        const HttpResponse r = Fetch(_server.Root() + "status/" + std::to_string(c.status));
        EXPECT_TRUE(r.httpError) << c.status;
        EXPECT_FALSE(r.networkError) << c.status;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.line);
    }
}

TEST_F(HttpClientTest, TransportFailuresAreNetworkErrors) {
    RefusingPort refusing;
    const HttpResponse refused = Fetch(refusing.Root() + "x");
    EXPECT_TRUE(refused.networkError);
    EXPECT_FALSE(refused.httpError);
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.error.find("onnect"), std::string::npos) << refused.error;

    const HttpResponse timedOut = Fetch(_server.Root() + "hang", 0.3);
    EXPECT_TRUE(timedOut.networkError);
    EXPECT_NE(timedOut.error.find("timed out"), std::string::npos) << timedOut.error;

    const HttpResponse badScheme = Fetch("file:///etc/hostname");
    EXPECT_TRUE(badScheme.networkError);
    EXPECT_TRUE(badScheme.body.empty());

    EXPECT_TRUE(Fetch("not a url").networkError);
}

TEST_F(HttpClientTest, CompletionsArriveOnTheMainThreadInAFrame) {
    const auto mainThread = std::this_thread::get_id();
    std::optional<std::thread::id> calledOn;
    HttpClient::Get(_server.Root() + "a", 5,
                    [&](const HttpResponse&) { calledOn = std::this_thread::get_id(); });
    // Without frames nothing is called back, however long the answer has been there.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (_server.Paths().empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(calledOn.has_value());
    ASSERT_TRUE(StepUntil([&] { return calledOn.has_value(); }));
    EXPECT_EQ(*calledOn, mainThread);
}

TEST_F(HttpClientTest, FramesGoOnWhileAServerHangs) {
    bool done = false;
    HttpClient::Get(_server.Root() + "hang", 30, [&](const HttpResponse&) { done = true; });
    const auto frames = GetEngine().GetTime().frameCount;
    StepFrames(600);
    EXPECT_EQ(GetEngine().GetTime().frameCount, frames + 600);
    EXPECT_FALSE(done);
    EXPECT_EQ(GetEngine().GetService<HttpService>().InFlight(), 1u);
}

TEST_F(HttpClientTest, RequestsBeyondTheBoundFailAtOnce) {
    std::vector<HttpResponse> results;
    for (std::size_t i = 0; i < HttpService::MaxRequestsInFlight; ++i) {
        HttpClient::Get(_server.Root() + "hang", 30, [&](const HttpResponse& r) { results.push_back(r); });
    }
    HttpClient::Get(_server.Root() + "one-too-many", 30,
                    [&](const HttpResponse& r) { results.push_back(r); });
    EXPECT_TRUE(
        Logged().Contains("refused: too many HTTP requests in flight (64)", engine::LogLevel::Warning));
    EXPECT_TRUE(results.empty());  // called back in a frame, like every completion
    GetEngine().Step();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].networkError);
    EXPECT_EQ(results[0].error, "too many HTTP requests in flight (64)");
    EXPECT_EQ(GetEngine().GetService<HttpService>().InFlight(), HttpService::MaxRequestsInFlight);
}

TEST_F(HttpClientTest, ACallbackThatThrowsIsLoggedAndTheOthersRun) {
    int calls = 0;
    HttpClient::Get(_server.Root() + "a", 5, [&](const HttpResponse&) {
        ++calls;
        throw std::runtime_error("boom");
    });
    HttpClient::Get(_server.Root() + "b", 5, [&](const HttpResponse&) { ++calls; });
    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
    EXPECT_TRUE(Logged().Contains("exception in the HTTP completion for " + _server.Root() + "a: boom",
                                  engine::LogLevel::Error));
}

TEST_F(HttpClientTest, BadTimeoutsAreRefused) {
    for (double timeout : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_THROW(HttpClient::Get(_server.Root(), timeout, nullptr), engine::ArgumentOutOfRangeError);
    }
    EXPECT_EQ(GetEngine().GetService<HttpService>().InFlight(), 0u);
}

TEST(HttpClientShutdown, AHangingRequestDoesNotHoldTheEngine) {
    LoopbackServer server;
    engine::Log::SetConsole(false);
    auto engine = std::make_unique<engine::Engine>();
    bool called = false;
    engine::HttpClient::Get(server.Root() + "hang", 30, [&](const HttpResponse&) { called = true; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.Hanging() == 0 && std::chrono::steady_clock::now() < end) {
        engine->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(server.Hanging(), 1u);
    const auto before = std::chrono::steady_clock::now();
    engine.reset();
    // Far below the request's own 30 s time-out: shutdown drops the request instead of waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_FALSE(called);
    engine::Log::SetConsole(true);
}

TEST(HttpClientRedacted, HidesCredentialsOnly) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"http://127.0.0.1:8080/event/a/b", "http://127.0.0.1:8080/event/a/b"},
        {"http://user:secret@host/path@x", "http://***@host/path@x"},
        {"https://token@host?q=a@b", "https://***@host?q=a@b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HttpClient::Redacted(c.url), c.shown) << c.url;
    }
}

}  // namespace
