/*
 * Sends each log line to the console, to an optional file and to every live capture. All the
 * logging calls end in Emit, which holds one process-wide lock while it writes, so lines from
 * different threads do not mix. A LogCapture owns its sink while the log keeps only a weak pointer
 * to it, so destroying the capture is enough to end the recording.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {

// Has its own mutex because the capture's readers lock only the sink, not the whole log.
struct LogCapture::Sink {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

namespace {

struct LogState {
    std::mutex mutex;
    bool console = true;
    bool quiet = false;
    std::ofstream file;
    std::vector<std::weak_ptr<LogCapture::Sink>> captures;
};

// Built on first use, so logging also works from the constructors of other static objects.
LogState& State() {
    static LogState state;
    return state;
}

std::string_view Marker(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        case LogLevel::Info:
            break;
    }
    return "";
}

void Emit(LogLevel level, std::string_view text, bool notice) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::string line = std::string(Marker(level)) + std::string(text);
    // Quiet drops only plain Info lines, whereas a disabled console drops everything, notices and
    // errors included.
    if (state.console && (!state.quiet || notice || level != LogLevel::Info)) {
        (level == LogLevel::Info ? std::cout : std::cerr) << line << '\n' << std::flush;
    }
    if (state.file.is_open()) {
        state.file << line << '\n' << std::flush;
    }
    // Captures do not remove themselves from the list, so dead entries are swept out here.
    std::erase_if(state.captures, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : state.captures) {
        // The capture may be destroyed on another thread after the sweep; the locked pointer keeps
        // its sink alive during the write. The order is always log mutex first, then sink mutex.
        if (auto sink = weak.lock()) {
            std::lock_guard sinkLock(sink->mutex);
            sink->lines.push_back({level, std::string(text)});
        }
    }
}

}  // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Notice(std::string_view text) {
    Emit(LogLevel::Info, text, true);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    Emit(level, text, false);
}

bool Log::SetFile(const std::string& path) {
    LogState& state = State();
    {
        std::lock_guard lock(state.mutex);
        // The old file is closed before the new one is tried, so after a failed open no file is
        // being written.
        state.file.close();
        if (path.empty()) {
            return true;
        }
        state.file.open(path, std::ios::app);
        if (state.file.is_open()) {
            return true;
        }
    }
    // Must stay outside the locked block: Warning reaches Emit, which takes the same non-recursive
    // mutex and would deadlock.
    Warning("cannot open log file " + path);
    return false;
}

void Log::SetConsoleQuiet(bool quiet) {
    std::lock_guard lock(State().mutex);
    State().quiet = quiet;
}

void Log::SetConsole(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().console = enabled;
}

LogCapture::LogCapture() : _sink(std::make_shared<Sink>()) {
    std::lock_guard lock(State().mutex);
    State().captures.push_back(_sink);
}

LogCapture::~LogCapture() = default;

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(_sink->mutex);
    // Returns a copy made under the lock, so later lines or Clear do not affect it.
    return _sink->lines;
}

bool LogCapture::Contains(std::string_view fragment, LogLevel level) const {
    std::lock_guard lock(_sink->mutex);
    return std::any_of(_sink->lines.begin(), _sink->lines.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(fragment) != std::string::npos;
    });
}

bool LogCapture::ContainsAny(std::string_view fragment) const {
    std::lock_guard lock(_sink->mutex);
    return std::any_of(_sink->lines.begin(), _sink->lines.end(),
                       [&](const LogLine& line) { return line.text.find(fragment) != std::string::npos; });
}

std::string LogCapture::Errors() const {
    std::lock_guard lock(_sink->mutex);
    std::string errors;
    for (const LogLine& line : _sink->lines) {
        if (line.level == LogLevel::Error) {
            errors += line.text + "\n";
        }
    }
    return errors;
}

void LogCapture::Clear() {
    std::lock_guard lock(_sink->mutex);
    _sink->lines.clear();
}

}  // namespace engine
