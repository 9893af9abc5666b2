/*
 * Bridges C++ strings to the page's localStorage through small JavaScript functions that turn a
 * thrown exception into 0. Get and KeysWithPrefix pass the returned buffer through Take, which
 * copies and frees it, while Set and Remove turn the integer result into a bool.
 */
#include "engine/core/detail/web/BrowserStorage.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

// Strings come back allocated with malloc (null for none); the caller frees them.
// clang-format off
EM_JS(char*, knockabout_storage_get, (const char* key), {
    try {
        const value = window.localStorage.getItem(UTF8ToString(key));
        return value === null ? 0 : allocateUTF8(value);
    } catch (e) {
        // A refused read gives the same null as an absent key, so Get returns nullopt for both.
        return 0;
    }
});

EM_JS(int, knockabout_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, knockabout_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});

// The matching keys joined by newlines (keys are ours and hold none).
EM_JS(char*, knockabout_storage_keys, (const char* prefix), {
    try {
        const start = UTF8ToString(prefix);
        const keys = [];
        for (let i = 0; i < window.localStorage.length; ++i) {
            const key = window.localStorage.key(i);
            if (key !== null && key.startsWith(start)) keys.push(key);
        }
        // No matches still yields an allocated empty string; 0 is returned only after an
        // exception.
        return allocateUTF8(keys.join("\n"));
    } catch (e) {
        return 0;
    }
});
// clang-format on

namespace engine::detail {

namespace {
std::optional<std::string> Take(char* text) {
    // Owning the buffer before anything else frees it even if building the std::string throws.
    std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    if (!owned) {
        return std::nullopt;
    }
    return std::string(owned.get());
}
}  // namespace

std::optional<std::string> BrowserStorage::Get(const std::string& key) {
    return Take(knockabout_storage_get(key.c_str()));
}

bool BrowserStorage::Set(const std::string& key, const std::string& value) {
    return knockabout_storage_set(key.c_str(), value.c_str()) != 0;
}

bool BrowserStorage::Remove(const std::string& key) {
    return knockabout_storage_remove(key.c_str()) != 0;
}

std::vector<std::string> BrowserStorage::KeysWithPrefix(const std::string& prefix) {
    std::vector<std::string> keys;
    // A failed listing becomes an empty string, so the loop is skipped and the result is empty,
    // just as with no matches.
    const std::string joined = Take(knockabout_storage_keys(prefix.c_str())).value_or("");
    std::size_t start = 0;
    while (start < joined.size()) {
        // The last key has no newline after it, so find returns npos and min cuts that to the
        // size. With "ab\ncd" the ends are 2 and 5, and start goes 0, 3, 6, which ends the loop.
        const std::size_t end = std::min(joined.find('\n', start), joined.size());
        keys.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}

}  // namespace engine::detail
