#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine::detail {

/// The page's local storage: string values by string key for the page's origin, kept by the
/// browser across reloads and closed tabs. Each call returns after the browser has taken the
/// change; a browser that refuses storage (private mode, quota) makes writes return false.
class BrowserStorage {
public:
    static std::optional<std::string> Get(const std::string& key);
    static bool Set(const std::string& key, const std::string& value);
    static bool Remove(const std::string& key);
    /// Every key that starts with `prefix`.
    static std::vector<std::string> KeysWithPrefix(const std::string& prefix);
};

}  // namespace engine::detail
