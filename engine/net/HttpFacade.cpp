/*
 * Forwards game code's HTTP calls to the current engine's HttpService and masks credentials in
 * addresses meant for logs.
 */
#include "engine/net/HttpClient.h"

// The calls game code makes, the same on every target (the service itself is the backend).
namespace engine {

void HttpClient::Get(const std::string& url, double timeoutSeconds, HttpCallback callback) {
    Engine::Current().GetService<HttpService>().Get(url, timeoutSeconds, std::move(callback));
}

// An address without "://" is searched from its start, so "u:p@host/x" becomes "***@host/x"; one
// without '@' before the first '/', '?' or '#' comes back unchanged.
std::string HttpClient::Redacted(std::string_view url) {
    const std::size_t scheme = url.find("://");
    const std::size_t authorityStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    const std::string_view authority = url.substr(
        authorityStart, authorityEnd == std::string_view::npos ? url.npos : authorityEnd - authorityStart);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) {
        return std::string(url);
    }
    return std::string(url.substr(0, authorityStart)) + "***" + std::string(url.substr(authorityStart + at));
}

void InstallNet(Engine& engine) {
    engine.GetService<HttpService>();
}

}  // namespace engine
