#pragma once

#include <string>
#include <string_view>

namespace engine::detail {

/// A key as log lines show it.
inline std::string Quoted(std::string_view key) {
    return "'" + std::string(key) + "'";
}

}  // namespace engine::detail
