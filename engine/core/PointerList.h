#pragma once

#include <algorithm>
#include <vector>

namespace engine {

/// Appends `&item` to `list` unless it is there already: registries of live components that
/// register on enable and leave on disable.
template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) {
        list.push_back(&item);
    }
}

}  // namespace engine
