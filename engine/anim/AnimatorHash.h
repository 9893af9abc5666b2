#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

/// The animator's fixed string hash of parameter and state names (32-bit FNV-1a, as an int). The
/// same name gives the same hash in every run and on every platform; names are case-sensitive.
constexpr int AnimatorHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

}  // namespace engine
