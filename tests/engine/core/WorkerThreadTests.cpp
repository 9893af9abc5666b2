/*
 * Checks that a background worker runs posted jobs in order, that a job which throws is logged as
 * an error and doesn't end the thread, and that stopping twice is harmless.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/detail/WorkerThread.h"

namespace engine::detail {
namespace {

TEST(WorkerThreadTest, RunsJobsInOrderAndSurvivesAThrowingOne) {
    Log::SetConsole(false);
    LogCapture log;
    std::vector<int> order;  // written by the worker only, read after the last job signalled
    std::promise<void> done;
    {
        // Jobs hold references to the list and the promise, so both are declared outside this
        // block and outlive the worker.
        WorkerThread worker;
        worker.Post([&] { order.push_back(1); });
        worker.Post([] { throw std::runtime_error("parse failed"); });
        worker.Post([&] {
            order.push_back(2);
            done.set_value();
        });
        // The time limit turns a dead worker into a failure instead of a hang.
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
        worker.Stop();
        worker.Stop();  // idempotent; the destructor stops again
    }
    Log::SetConsole(true);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.Contains("exception in a worker job: parse failed", LogLevel::Error));
}

}  // namespace
}  // namespace engine::detail
