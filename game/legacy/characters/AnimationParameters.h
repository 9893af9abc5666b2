#pragma once

#include <string_view>

/// Animator parameter and state names of the first-generation characters.
struct AnimationParameters {
    static constexpr std::string_view IsIdle = "IsIdle";                      ///< bool
    static constexpr std::string_view GetUp = "GetUp";                        ///< trigger
    static constexpr std::string_view IsFall = "IsFall";                      ///< bool
    static constexpr std::string_view RunIndex = "RunIndex";                  ///< int: run variant
    static constexpr std::string_view GetUpIndex = "GetUpIndex";              ///< int: get-up variant
    static constexpr std::string_view VictoryAnimation = "VictoryAnimation";  ///< state
    static constexpr std::string_view DefeatStart = "DefeatStart";            ///< state
};
