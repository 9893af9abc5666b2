#pragma once

#include <optional>
#include <string>

/// One session ping as read from a request path ".../event/app/device/time/length/level".
struct Ping {
    std::string appId;
    std::string deviceId;
    std::string timestamp;  ///< Unix seconds, as sent
    std::string length;     ///< whole seconds, as sent
    std::string level;      ///< the rest of the path, '/' included
};

/// Reads a ping from a request path; nothing when the path is not one.
std::optional<Ping> ParsePing(const std::string& path);

/// "ping app=A device=D time=T (2026-01-02T00:00:00Z) length=Ns level=L".
std::string Describe(const Ping& ping);
