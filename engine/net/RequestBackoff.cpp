/*
 * Tracks, per origin, how long requests should be held after failures. An entry outlives its wait,
 * so the doubling goes on until Answered erases it.
 */
#include "engine/net/RequestBackoff.h"

#include <algorithm>

namespace engine {

std::string RequestBackoff::Origin(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        return url;
    }
    const std::size_t end = url.find_first_of("/?#", scheme + 3);
    // Cutting at the path first keeps an '@' in a path or query from being taken for credentials.
    std::string origin = url.substr(0, end);
    // Credentials before the host are no part of the server's name.
    const std::size_t at = origin.rfind('@');
    if (at != std::string::npos) {
        origin.erase(scheme + 3, at - scheme - 2);
    }
    return origin;
}

double RequestBackoff::HeldFor(const std::string& origin, double now) const {
    const auto it = _spells.find(origin);
    return it == _spells.end() ? 0.0 : std::max(0.0, it->second.until - now);
}

bool RequestBackoff::Failed(const std::string& origin, double now) {
    const auto [it, first] = _spells.try_emplace(origin);
    Spell& spell = it->second;
    // With 10 and 300 the waits run 10, 20, 40, 80, 160, 300.
    spell.wait = first ? _first : std::min(spell.wait * 2, _longest);
    spell.until = now + spell.wait;
    return first;
}

double RequestBackoff::Wait(const std::string& origin) const {
    const auto it = _spells.find(origin);
    return it == _spells.end() ? 0.0 : it->second.wait;
}

}  // namespace engine
