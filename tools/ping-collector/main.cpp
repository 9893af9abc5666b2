// ping-collector: listens on 127.0.0.1 and prints each session ping it receives, one line each.
//   ping-collector [--port N] [--status N] [--count N] [--timeout S]
// Point a run at it with `knockabout --analytics-url http://127.0.0.1:N/`.

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tools/ping-collector/PingCollector.h"

namespace {

struct Options {
    int port = 8765;        ///< 0: any free port
    int status = 200;       ///< what pings are answered with
    long long count = 0;    ///< stop after this many pings; 0: never
    long long timeout = 0;  ///< stop after this many seconds; 0: never
};

// Accepts only text that is a number from start to end and lies within min and max, both included.
// `out` may be changed even on failure, so callers use it only after true.
bool ParseInt(const std::string& text, long long& out, long long min, long long max) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= min && out <= max;
}

bool Parse(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        long long value = 0;
        const std::string& name = args[i];
        // Every option takes a value, so a name in last place is an error, except --help. That one
        // returns false with an empty error, which main takes as a request for the usage text and
        // exit status 0.
        if (i + 1 >= args.size()) {
            error = name == "--help" ? "" : "option " + name + " needs a value";
            return false;
        }
        const std::string& text = args[++i];
        // Name and range are tested together, so a known option with a bad value falls through to
        // the last branch: "--port 70000" reports "bad option '--port 70000'".
        if (name == "--port" && ParseInt(text, value, 0, 65535)) {
            options.port = static_cast<int>(value);
        } else if (name == "--status" && ParseInt(text, value, 100, 599)) {
            options.status = static_cast<int>(value);
        } else if (name == "--count" && ParseInt(text, value, 0, 1LL << 40)) {
            options.count = value;
        } else if (name == "--timeout" && ParseInt(text, value, 0, 1LL << 30)) {
            options.timeout = value;
        } else {
            error = "bad option '" + name + " " + text + "'";
            return false;
        }
    }
    return true;
}

void PrintLine(const std::string& line) {
    std::cout << line << std::endl;  // flushed: a watcher sees each ping as it comes
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!Parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << (error.empty() ? "" : error + "\n")
                  << "usage: ping-collector [--port N] [--status N] [--count N] [--timeout S]\n";
        return error.empty() ? 0 : 2;
    }
    // Signals are taken by one thread with sigwait, so that stopping the server is safe.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before any thread is started, because new threads inherit the mask. Otherwise a
    // signal could reach a server thread and end the process instead of waking sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    httplib::Server server;
    // Atomic because the server may run handlers on several threads at once.
    std::atomic<long long> received{0};
    // One request per connection, so idle clients do not hold server threads between pings.
    server.set_keep_alive_max_count(1);
    server.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        const std::optional<Ping> ping = ParsePing(request.path);
        if (!ping) {
            PrintLine("not a ping: " + request.path);
            response.status = 404;
            return;
        }
        PrintLine(Describe(*ping));
        response.status = options.status;
        response.set_content("ok", "text/plain");
        // Only valid pings get this far, and they are counted only when a limit is set. The signal
        // wakes sigwait in main, so the handler never stops the server it is running on.
        if (options.count > 0 && ++received >= options.count) {
            kill(getpid(), SIGTERM);
        }
    });
    // Binding comes before the listener starts, so the line printed below can name the real port,
    // even one picked by the system, and a port in use is reported at once.
    const int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                       : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port <= 0) {
        std::cerr << "cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    PrintLine("listening on http://127.0.0.1:" + std::to_string(port) + "/");
    std::thread listener([&] { server.listen_after_bind(); });
    std::thread timer;
    if (options.timeout > 0) {
        // The timeout is copied because the detached thread is not joined and must not refer to
        // main's variables.
        timer = std::thread([timeout = options.timeout] {
            std::this_thread::sleep_for(std::chrono::seconds(timeout));
            kill(getpid(), SIGTERM);
        });
        timer.detach();
    }
    int signal = 0;
    // Ctrl-C, an outside SIGTERM, the ping limit and the timeout all end the wait here, giving one
    // shutdown path.
    sigwait(&signals, &signal);
    server.stop();
    // The listener uses `server` by reference, so it has to finish before main returns and
    // destroys it.
    listener.join();
    return 0;
}
