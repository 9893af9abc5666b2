#include "engine/core/detail/WorkerThread.h"

// The web build runs without threads: a posted job runs at once on the caller's (main) thread, so
// its owner sees it done on its next look, as it would after a fast background run.
namespace engine::detail {

WorkerThread::WorkerThread() = default;

WorkerThread::~WorkerThread() {
    Stop();
}

void WorkerThread::Post(std::function<void()> job) {
    if (_stopping) {
        return;
    }
    RunGuarded(job);
}

void WorkerThread::Stop() {
    _stopping = true;
}

void WorkerThread::Run() {}

}  // namespace engine::detail
