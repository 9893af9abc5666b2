#pragma once

#include <cstddef>
#include <cstdint>

namespace knockabout {

/// Heap allocations made through operator new on the calling thread since it started. Linking
/// AllocationCounter.cpp into a program replaces the global operator new and delete to count them;
/// for tests and benchmarks only.
struct AllocationTally {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
};
AllocationTally ThreadAllocations();

/// The allocations between construction and `Tally()`, on the constructing thread.
class AllocationScope {
public:
    AllocationScope() : _start(ThreadAllocations()) {}
    AllocationTally Tally() const {
        const AllocationTally now = ThreadAllocations();
        return {now.count - _start.count, now.bytes - _start.bytes};
    }

private:
    AllocationTally _start;
};

/// While on, the counter keeps the call stacks of the first allocations on this thread, and
/// `PrintAllocationStacks` writes them to stderr (raw addresses, for addr2line): a tool for finding
/// where a frame allocates.
void TraceAllocations(bool enabled);
void PrintAllocationStacks();
/// How many stacks are kept; `DropAllocationStacks(n)` forgets those after the first n (the
/// allocations of a frame that does not count).
int AllocationStackCount();
void DropAllocationStacks(int keep);

}  // namespace knockabout
