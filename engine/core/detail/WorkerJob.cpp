#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/detail/WorkerThread.h"

namespace engine::detail {

// Shared by both backends of the worker (a thread on the desktop, the caller's frame on the web).
void WorkerThread::RunGuarded(const std::function<void()>& job) {
    try {
        job();
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in a worker job: ") + e.what());
    } catch (...) {
        Log::Error("exception in a worker job: unknown exception");
    }
}

}  // namespace engine::detail
