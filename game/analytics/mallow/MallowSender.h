#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/analytics/mallow/IMallowEventPathGenerator.h"
#include "game/analytics/mallow/Settings.h"

namespace Mallow {

/// Builds the request addresses of events and sends them as HTTP GETs, without waiting for answers.
class MallowSender {
public:
    /// Time-out of each request.
    static constexpr std::chrono::seconds SendTimeout{10};

    /// `settings` must not be null (ArgumentNullError).
    MallowSender(std::string userId, std::shared_ptr<const Settings> settings);

    /// Starts one request per event, in order; answers are logged and dropped.
    void SendEvents(const std::vector<const Interfaces::IMallowEventPathGenerator*>& events) const;

private:
    /// Url + "event/" + AppId + "/" + user id, nothing inserted or escaped.
    std::string ApiRoot() const;
    static void PingUri(const std::string& uri, std::function<void(bool)> callback);

    const std::string _userId;
    const std::shared_ptr<const Settings> _settings;
};

}  // namespace Mallow
