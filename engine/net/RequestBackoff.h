#pragma once

#include <string>
#include <unordered_map>

namespace engine {

/// Holds requests to a server that just failed: after a network failure the next request to the
/// same origin (scheme, host and port) waits `first` seconds, each further failure doubles the
/// wait up to `longest`, and an answer ends the spell. Times are any steady clock's seconds.
class RequestBackoff {
public:
    RequestBackoff(double firstSeconds, double longestSeconds)
        : _first(firstSeconds), _longest(longestSeconds) {}

    /// "scheme://host[:port]" of an absolute address; the whole text when it has no scheme.
    static std::string Origin(const std::string& url);

    /// Seconds until a request to `origin` may go out again; 0 when it may now.
    double HeldFor(const std::string& origin, double now) const;
    /// Records a failed request; true when it begins a spell of failures (the one to report).
    bool Failed(const std::string& origin, double now);
    void Answered(const std::string& origin) { _spells.erase(origin); }
    /// The wait after the last failure (0 without one).
    double Wait(const std::string& origin) const;

private:
    struct Spell {
        double wait = 0;
        double until = 0;
    };
    double _first;
    double _longest;
    std::unordered_map<std::string, Spell> _spells;
};

}  // namespace engine
