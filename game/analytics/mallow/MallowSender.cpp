#include "game/analytics/mallow/MallowSender.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

namespace Mallow {

namespace {

// After one failure the console is told once; every ping's own lines go on in the log file, and the
// service answering again ends the quiet spell. Main thread only (completions arrive there).
bool serviceUnreachable = false;

void ReportFailure(const std::string& shown, const std::string& error) {
    engine::Log::Info("Failed to ping mallow " + shown + ": " + error);
    if (!serviceUnreachable) {
        serviceUnreachable = true;
        engine::Log::Warning("analytics service not reachable (" + error +
                             "); the game plays on and stays quiet about it until the service answers");
    }
}

void ReportSuccess() {
    engine::Log::Info("Pinged mallow event");
    if (serviceUnreachable) {
        serviceUnreachable = false;
        engine::Log::Info("analytics service reachable again");
    }
}

}  // namespace

MallowSender::MallowSender(std::string userId, std::shared_ptr<const Settings> settings)
    : _userId(std::move(userId)), _settings(std::move(settings)) {
    if (!_settings) {
        throw engine::ArgumentNullError("settings");
    }
}

std::string MallowSender::ApiRoot() const {
    return _settings->Url + "event/" + _settings->AppId + "/" + _userId;
}

void MallowSender::SendEvents(const std::vector<const Interfaces::IMallowEventPathGenerator*>& events) const {
    engine::Log::Info("Mallow sending events");
    const std::string root = ApiRoot();
    for (const Interfaces::IMallowEventPathGenerator* event : events) {
        PingUri(event->GenerateEventPath(root), [](bool) {});
    }
}

void MallowSender::PingUri(const std::string& uri, std::function<void(bool)> callback) {
    // The address as logged: credentials a root address might carry are masked.
    const std::string shown = engine::HttpClient::Redacted(uri);
    engine::Log::Info("Sending ping to " + shown);
    const double timeout = std::chrono::duration<double>(SendTimeout).count();
    engine::HttpClient::Get(uri, timeout,
                            [shown, callback = std::move(callback)](const engine::HttpResponse& r) {
                                if (r.networkError || r.httpError) {
                                    callback(false);
                                    ReportFailure(shown, r.error);
                                    return;
                                }
                                ReportSuccess();
                                callback(true);
                            });
}

}  // namespace Mallow
