#include "engine/core/detail/WorkerThread.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine::detail {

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
        // An escaping exception would end the process; the job's owner learns nothing, so log it.
        try {
            job();
        } catch (const std::exception& e) {
            Log::Error(std::string("exception in a worker job: ") + e.what());
        } catch (...) {
            Log::Error("exception in a worker job: unknown exception");
        }
    }
}

}  // namespace engine::detail
