/*
 * Hands jobs from callers to one thread through a mutex-guarded deque, with a condition variable
 * that wakes the thread for work or for stopping.
 */
#include "engine/core/detail/WorkerThread.h"

namespace engine::detail {

// The thread may enter Run at once, so _thread must stay the last member declared, after the
// mutex, condition variable, queue and flag.
WorkerThread::WorkerThread() : _thread([this] { Run(); }) {}

WorkerThread::~WorkerThread() {
    Stop();
}

void WorkerThread::Post(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void WorkerThread::Stop() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _jobs.clear();
    }
    _wake.notify_one();
    // A second Stop, such as the destructor's after an explicit call, finds nothing left to join.
    if (_thread.joinable()) {
        _thread.join();
    }
}

void WorkerThread::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_stopping) {
                return;
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // The mutex is released by now, so a job can itself call Post.
        RunGuarded(job);
    }
}

}  // namespace engine::detail
