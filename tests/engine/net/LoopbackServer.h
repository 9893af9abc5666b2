#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

/// A real HTTP server on 127.0.0.1 at a port chosen at run time. Every GET is recorded; the
/// answer depends on the path: "/status/N" answers N, "/hang..." waits until the server stops (at
/// most 60 s) and any other path answers `DefaultStatus()` with the body "ok".
class LoopbackServer {
public:
    LoopbackServer() {
        _server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Handle(request, response);
        });
        _server.set_keep_alive_max_count(1);  // close after each answer: stopping never waits on idle links
        _port = _server.bind_to_any_port("127.0.0.1");
        if (_port <= 0) {
            throw std::runtime_error("cannot bind a loopback port");
        }
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return _port; }
    /// "http://127.0.0.1:PORT/"
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

    /// The status other paths answer (200 by default); 0 makes every request hang.
    void SetDefaultStatus(int status) {
        std::lock_guard lock(_mutex);
        _defaultStatus = status;
    }
    /// Paths of the requests received so far, in arrival order.
    std::vector<std::string> Paths() const {
        std::lock_guard lock(_mutex);
        return _paths;
    }
    std::size_t Hanging() const {
        std::lock_guard lock(_mutex);
        return _hanging;
    }

    void Stop() {
        {
            std::lock_guard lock(_mutex);
            if (_stopped) {
                return;
            }
            _stopped = true;
        }
        _released.notify_all();
        _server.stop();
        if (_thread.joinable()) {
            _thread.join();
        }
    }

private:
    void Handle(const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(_mutex);
        _paths.push_back(request.path);
        int status = _defaultStatus;
        if (request.path.starts_with("/status/")) {
            status = std::stoi(request.path.substr(8));
        } else if (request.path.starts_with("/hang")) {
            status = 0;
        }
        if (status == 0) {
            ++_hanging;
            _released.wait_for(lock, std::chrono::seconds(60), [this] { return _stopped; });
            --_hanging;
            status = 503;
        }
        response.status = status;
        response.set_content("ok", "text/plain");
    }

    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
    mutable std::mutex _mutex;
    std::condition_variable _released;
    std::vector<std::string> _paths;
    std::size_t _hanging = 0;
    int _defaultStatus = 200;
    bool _stopped = false;
};

/// A loopback port that refuses connections: bound but not listening, for as long as it lives.
class RefusingPort {
public:
    RefusingPort() {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot bind a loopback port");
        }
        _port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(_socket); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Port() const { return _port; }
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

private:
    int _socket = -1;
    int _port = 0;
};

}  // namespace engine::testing
