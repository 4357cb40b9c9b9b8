// Runs a shell command (POSIX only) and gives what it wrote on its standard
// output; the command redirects its standard error itself when that is wanted.
#pragma once

#ifndef _WIN32
#include <cstdio>
#include <string>

namespace tolvin::test {

inline std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

}  // namespace tolvin::test
#endif
