#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine::detail {

/// One background thread running queued jobs in order. Stopping waits for the running job and
/// drops the queued ones. A job that throws is logged as an error; the thread goes on.
class WorkerThread {
public:
    WorkerThread();
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Post(std::function<void()> job);
    void Stop();

private:
    void Run();
    /// Runs one job; an exception that escapes it is logged (its owner learns nothing otherwise).
    static void RunGuarded(const std::function<void()>& job);

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace engine::detail
