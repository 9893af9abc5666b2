// The navmesh fuzzer's mutator: libFuzzer's own mutation, then, for three inputs in four, the file's
// size field and checksum rewritten to match, so that mutated tiles reach the tile check and
// Detour instead of all stopping at the checksum. The fourth stays raw for the file reader.
// KNOCKABOUT_FUZZ_RESEAL=0 leaves every input raw.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/nav/NavMeshFile.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    const char* reseal = std::getenv("KNOCKABOUT_FUZZ_RESEAL");
    if (seed % 4 == 0 || (reseal != nullptr && std::strcmp(reseal, "0") == 0)) {
        return size;
    }
    std::vector<std::uint8_t> bytes(data, data + size);
    engine::ResealNavMeshFile(bytes);
    std::memcpy(data, bytes.data(), bytes.size());
    return size;
}
