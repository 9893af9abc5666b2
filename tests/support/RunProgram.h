#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

namespace engine::testing {

struct RunResult {
    int exitCode = -1;   ///< -1 when the program did not exit normally
    std::string output;  ///< stdout and stderr together
};

/// Runs `command` through the shell and collects what it prints.
inline RunResult RunProgram(const std::string& command) {
    RunResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        result.output += buffer.data();
    }
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

/// A program started by `SpawnProgram`: its process and the read end of its stdout and stderr.
struct SpawnedProgram {
    pid_t pid = -1;          ///< -1 when it could not start
    FILE* output = nullptr;  ///< to be closed by the caller
};

/// Starts `command` through the shell without waiting for it, for tests that watch or stop it.
inline SpawnedProgram SpawnProgram(const std::string& command) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return {};
    }
    return {pid, fdopen(pipeEnds[0], "r")};
}

}  // namespace engine::testing
