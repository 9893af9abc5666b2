/*
 * Turns the path of a request into its ping fields and formats them as one log line. The fields
 * stay text as sent; only the timestamp is interpreted, and only when the line is built, so an odd
 * timestamp still yields a ping.
 */
#include "tools/ping-collector/PingCollector.h"

#include <charconv>
#include <ctime>
#include <vector>

namespace {

// The UTC time of a Unix timestamp, or "?" when it is not a number.
std::string IsoTime(const std::string& timestamp) {
    long long seconds = 0;
    const char* end = timestamp.data() + timestamp.size();
    const auto [ptr, ec] = std::from_chars(timestamp.data(), end, seconds);
    // The whole text must be digits with an optional minus: "12x" stops early and gives "?", as
    // does empty text.
    if (ec != std::errc() || ptr != end) {
        return "?";
    }
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (gmtime_r(&time, &parts) == nullptr) {
        return "?";
    }
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace

std::optional<Ping> ParsePing(const std::string& path) {
    const std::size_t event = path.find("event/");
    if (event == std::string::npos) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::size_t start = event + 6;
    // Each of the four fields needs a closing slash. "/event/a/d/60/5/w/1" gives a, d, 60, 5 and
    // level "w/1".
    while (parts.size() < 4) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            return std::nullopt;
        }
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return Ping{parts[0], parts[1], parts[2], parts[3], path.substr(start)};
}

std::string Describe(const Ping& ping) {
    return "ping app=" + ping.appId + " device=" + ping.deviceId + " time=" + ping.timestamp + " (" +
           IsoTime(ping.timestamp) + ") length=" + ping.length + "s level=" + ping.level;
}
