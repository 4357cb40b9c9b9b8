// Runs the tolvin command (path in TOLVIN_CLI) and captures what it prints.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/paths.h"

namespace tolvin::test {

struct CliResult {
    int exitCode = -1;
    std::string output;   // stdout and stderr together
};

inline std::string Quote(const std::string& word) {
#ifdef _WIN32
    std::string q(1, '"');
    q += word;
    q += '"';
    return q;
#else
    std::string q = "'";
    for (char c : word) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
#endif
}

// A command started with its output on a pipe, so that several can run at once.
struct RunningCli {
    FILE* pipe = nullptr;
};

inline RunningCli StartCli(const std::vector<std::string>& args) {
    std::string command = Quote(CliPath());
    for (const auto& a : args) {
        command += ' ';
        command += Quote(a);
    }
    command += " 2>&1";
#ifdef _WIN32
    command.insert(command.begin(), '"');   // cmd.exe strips one pair of outer quotes
    command.push_back('"');
    return {_popen(command.c_str(), "r")};
#else
    return {popen(command.c_str(), "r")};
#endif
}

// Waits for the command's end and collects what it printed.
inline CliResult FinishCli(RunningCli& running) {
    CliResult result;
    if (!running.pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, running.pipe)) > 0) result.output.append(buffer, n);
#ifdef _WIN32
    result.exitCode = _pclose(running.pipe);
#else
    const int status = pclose(running.pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    running.pipe = nullptr;
    return result;
}

inline CliResult RunCli(const std::vector<std::string>& args) {
    RunningCli running = StartCli(args);
    return FinishCli(running);
}

}  // namespace tolvin::test
