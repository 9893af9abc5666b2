#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// One line as it was logged, without the marker that warnings and errors get in the output.
struct LogLine {
    LogLevel level;
    std::string text;
};

/// The game log. Information lines are written as they are (no prefix); warnings and errors are
/// marked "warning: " and "error: ". Lines go to stdout and, once `SetFile` was called, to that file.
/// A quiet console shows only notices, warnings and errors; the file always gets every line.
/// Safe to call from any thread.
class Log {
public:
    static void Info(std::string_view text);
    /// An information line the player should see even on a quiet console (a race result, a file
    /// written on request); recorded as Info.
    static void Notice(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    /// Appends every later line to `path` as well; an empty path closes the file. Returns false
    /// (and logs a warning) when the file cannot be opened.
    static bool SetFile(const std::string& path);
    /// Turns the stdout copy on or off (tests keep their output quiet).
    static void SetConsole(bool enabled);
    /// Leaves plain information lines out of the console (they still go to the file).
    static void SetConsoleQuiet(bool quiet);
};

/// Records every line logged while it lives (nested captures each see all lines). For tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    /// Whether any line of `level` contains `fragment`.
    bool Contains(std::string_view fragment, LogLevel level = LogLevel::Info) const;
    /// Whether any line of any level contains `fragment`.
    bool ContainsAny(std::string_view fragment) const;
    /// The error lines, each followed by a newline; empty when there were none. What a test of a
    /// clean run checks: an exception caught from a hook or an event handler is an error line
    /// whose text need not say "error".
    std::string Errors() const;
    void Clear();

    /// Where the lines of one capture collect (internal to the log).
    struct Sink;

private:
    std::shared_ptr<Sink> _sink;
};

}  // namespace engine
