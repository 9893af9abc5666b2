#include <gtest/gtest.h>

#include "engine/net/RequestBackoff.h"

namespace {

using engine::RequestBackoff;

TEST(RequestBackoff, OriginIsSchemeHostAndPort) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:8765/event/app/user?x=1", "http://127.0.0.1:8765"},
        {"https://example.org", "https://example.org"},
        {"https://example.org?q", "https://example.org"},
        {"http://user:secret@host:81/path", "http://host:81"},
        {"not a url", "not a url"},
    };
    for (const auto& [url, origin] : cases) {
        EXPECT_EQ(RequestBackoff::Origin(url), origin) << url;
    }
}

TEST(RequestBackoff, WaitDoublesUpToTheLongestAndAnAnswerEndsTheSpell) {
    RequestBackoff backoff(10, 300);
    const std::string server = "http://127.0.0.1:8765";
    EXPECT_EQ(backoff.HeldFor(server, 0), 0);
    EXPECT_TRUE(backoff.Failed(server, 0));  // the one failure to report
    EXPECT_DOUBLE_EQ(backoff.HeldFor(server, 4), 6);
    EXPECT_EQ(backoff.HeldFor("http://other", 4), 0);  // other servers go on
    double now = 10;
    double waits[8];
    for (double& wait : waits) {
        EXPECT_FALSE(backoff.Failed(server, now));
        wait = backoff.Wait(server);
        now += wait;
    }
    const double expected[8] = {20, 40, 80, 160, 300, 300, 300, 300};
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(waits[i], expected[i]) << i;
    }
    backoff.Answered(server);
    EXPECT_EQ(backoff.HeldFor(server, now), 0);
    EXPECT_TRUE(backoff.Failed(server, now));
    EXPECT_DOUBLE_EQ(backoff.Wait(server), 10);
}

}  // namespace
