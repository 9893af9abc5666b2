/*
 * Replaces the global operator new and delete with versions built on malloc and free, where each
 * request adds to a tally and, while tracing is on, may leave its call stack in a fixed table.
 * This state is thread_local, so a thread sees only its own allocations and needs no lock.
 * Starting a trace discards the earlier stacks, so print them first.
 */
#include "tests/support/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace knockabout {

namespace {

thread_local AllocationTally tally;

constexpr int TraceDepth = 24;
constexpr int MaxTraces = 512;
struct Trace {
    void* frames[TraceDepth];
    int depth;
    std::size_t bytes;
};
thread_local bool tracing = false;
thread_local bool insideTrace = false;
thread_local Trace traces[MaxTraces];
thread_local int traceCount = 0;

void* Allocate(std::size_t bytes, std::size_t alignment) {
    // Counted before the memory is obtained and with the size asked for, so a zero-byte request
    // adds one allocation and no bytes.
    ++tally.count;
    tally.bytes += bytes;
    if (tracing && !insideTrace && traceCount < MaxTraces) {
        insideTrace = true;  // backtrace may allocate the first time it runs
        Trace& t = traces[traceCount++];
        t.depth = backtrace(t.frames, TraceDepth);
        t.bytes = bytes;
        insideTrace = false;
    }
    // malloc(0) may return null, which would be taken for a failure below.
    const std::size_t size = bytes == 0 ? 1 : bytes;
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(size)
                  : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace

AllocationTally ThreadAllocations() {
    return tally;
}

void TraceAllocations(bool enabled) {
    if (enabled) {
        void* warm[2];
        backtrace(warm, 2);  // loads the unwinder before tracing starts
        traceCount = 0;
    }
    // Switching off keeps the stacks for printing.
    tracing = enabled;
}

void PrintAllocationStacks() {
    for (int i = 0; i < traceCount; ++i) {
        std::fprintf(stderr, "allocation %d: %zu bytes\n", i, traces[i].bytes);
        backtrace_symbols_fd(traces[i].frames, traces[i].depth, STDERR_FILENO);
    }
}

int AllocationStackCount() {
    return traceCount;
}

void DropAllocationStacks(int keep) {
    // A negative or too large `keep` changes nothing; otherwise the next trace overwrites from
    // slot `keep`.
    if (keep >= 0 && keep < traceCount) {
        traceCount = keep;
    }
}

}  // namespace knockabout

void* operator new(std::size_t bytes) {
    return knockabout::Allocate(bytes, 0);
}
void* operator new[](std::size_t bytes) {
    return knockabout::Allocate(bytes, 0);
}
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    return knockabout::Allocate(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
    return knockabout::Allocate(bytes, static_cast<std::size_t>(alignment));
}
// An exception leaving a noexcept function would end the program, so failure becomes null here.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return knockabout::Allocate(bytes, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return knockabout::Allocate(bytes, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    // free accepts memory from both malloc and aligned_alloc, so every form of delete can share
    // it.
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
