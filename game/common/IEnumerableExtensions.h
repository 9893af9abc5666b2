#pragma once

#include <concepts>
#include <functional>
#include <ranges>
#include <type_traits>
#include <utility>

namespace IEnumerableExtensions {

/// A one-element range holding a copy of `item`.
template <typename T>
std::ranges::single_view<std::decay_t<T>> Yield(T&& item) {
    return std::ranges::single_view<std::decay_t<T>>(std::forward<T>(item));
}

/// Zero-based position of the first element for which `predicate` holds, -1 if none.
template <std::ranges::input_range Range, typename Predicate>
requires std::predicate<Predicate&, std::ranges::range_reference_t<Range>>
int IndexOf(Range&& items, Predicate predicate) {
    int index = 0;
    for (auto&& element : items) {
        if (std::invoke(predicate, element)) {
            return index;
        }
        ++index;
    }
    return -1;
}

/// Zero-based position of the first element equal to `item`, -1 if none.
template <std::ranges::input_range Range, typename Item>
requires(!std::predicate<Item&, std::ranges::range_reference_t<Range>>) &&
    std::equality_comparable_with<std::ranges::range_reference_t<Range>, const Item&> int IndexOf(
        Range&& items, const Item& item) {
    return IndexOf(std::forward<Range>(items), [&item](const auto& element) { return element == item; });
}

}  // namespace IEnumerableExtensions
