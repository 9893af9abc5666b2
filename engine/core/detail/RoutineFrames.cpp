// Free lists for the coroutine frames of routines (see Routine.h).
#include <array>
#include <cstddef>
#include <new>

#include "engine/core/Routine.h"

namespace engine::detail {

namespace {

constexpr std::size_t Granule = 64;  // frame sizes are rounded up to this
constexpr std::size_t Classes = 32;  // so frames up to 2 KB are kept; larger ones are not
constexpr int MaxKeptPerClass = 64;  // a burst of routines does not pin its memory forever

struct FreeFrame {
    FreeFrame* next;
};

// This thread's lists: not made yet, in use, or gone (frames allocated or freed after that, by
// an engine destroyed late, bypass them).
enum class ListsState : unsigned char { NotMade, Alive, Gone };
thread_local ListsState listsState = ListsState::NotMade;

struct FreeLists {
    std::array<FreeFrame*, Classes> heads{};
    std::array<int, Classes> counts{};

    FreeLists() { listsState = ListsState::Alive; }
    FreeLists(const FreeLists&) = delete;
    FreeLists& operator=(const FreeLists&) = delete;
    ~FreeLists() {
        listsState = ListsState::Gone;
        for (FreeFrame* head : heads) {
            while (head != nullptr) {
                FreeFrame* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    }
};

thread_local FreeLists lists;

/// The size class of `bytes`, or Classes when frames of that size are not kept.
std::size_t ClassOf(std::size_t bytes) {
    const std::size_t index = (bytes + Granule - 1) / Granule;
    return index == 0 || index > Classes ? Classes : index - 1;
}

constexpr std::size_t ReservedClasses = 8;  // sizes up to 512 bytes: 37 KB in all
constexpr int ReservedPerClass = 16;

thread_local bool reserved = false;

}  // namespace

void ReserveRoutineFrames() {
    if (reserved || listsState == ListsState::Gone) {
        return;
    }
    reserved = true;
    for (std::size_t c = 0; c < ReservedClasses; ++c) {
        for (int i = lists.counts[c]; i < ReservedPerClass; ++i) {
            auto* frame = static_cast<FreeFrame*>(::operator new((c + 1) * Granule));
            frame->next = lists.heads[c];
            lists.heads[c] = frame;
            ++lists.counts[c];
        }
    }
}

void* AllocateRoutineFrame(std::size_t bytes) {
    const std::size_t c = ClassOf(bytes);
    if (c == Classes || listsState == ListsState::Gone) {
        return ::operator new(bytes);
    }
    if (FreeFrame* frame = lists.heads[c]) {
        lists.heads[c] = frame->next;
        --lists.counts[c];
        return frame;
    }
    return ::operator new((c + 1) * Granule);
}

void FreeRoutineFrame(void* frame, std::size_t bytes) noexcept {
    const std::size_t c = ClassOf(bytes);
    if (c == Classes || listsState != ListsState::Alive || lists.counts[c] >= MaxKeptPerClass) {
        ::operator delete(frame);
        return;
    }
    auto* free = static_cast<FreeFrame*>(frame);
    free->next = lists.heads[c];
    lists.heads[c] = free;
    ++lists.counts[c];
}

}  // namespace engine::detail
