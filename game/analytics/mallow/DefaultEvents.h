#pragma once

namespace Mallow {

/// Names of the custom events the client understands.
struct DefaultEvents {
    /// Carries the player's level; see MallowAnalytics::SetLevel.
    static constexpr const char* Level = "level";
};

}  // namespace Mallow
