#pragma once

namespace engine::detail {

/// Polygon flag of every walkable polygon and link; queries include it.
inline constexpr unsigned short WalkableFlag = 1;

}  // namespace engine::detail
