#include "cli/disk_session.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#define TOLVIN_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define TOLVIN_ISATTY(fd) isatty(fd)
#endif

#include "cli/command.h"

namespace tolvin::cli {

void TerminalReporter::Error(const std::string& text) {
    ++errors_;
    PrintError(text);
}

void TerminalReporter::Warning(const std::string& text) { std::fprintf(stderr, "tolvin: warning: %s\n", text.c_str()); }

void TerminalReporter::Information(const std::string& text) { std::printf("%s\n", text.c_str()); }

bool TerminalReporter::Question(const std::string& text) {
    if (assumeYes_) {
        std::printf("%s yes (--yes)\n", text.c_str());
        return true;
    }
    if (!TOLVIN_ISATTY(0)) {
        PrintError(text + " Not answered: no terminal to ask on (give --yes to answer yes).");
        return false;
    }
    std::fprintf(stderr, "%s [y/N] ", text.c_str());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes";
}

bool ParseDiskArgs(const std::vector<std::string>& args, bool allowYes, const char* usage, DiskArgs& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--yes" && allowYes) {
            out.yes = true;
        } else if (word == "--sector-size" && i + 1 < args.size()) {
            const std::string& value = args[++i];
            const bool digits = !value.empty() && value.size() < 7 && value.find_first_not_of("0123456789") == std::string::npos;
            const unsigned long size = digits ? std::stoul(value) : 0;
            if (size < 512 || size > 65536 || (size & (size - 1)) != 0) {
                PrintError("--sector-size must be a power of two from 512 to 65536, not '" + value + "'");
                return false;
            }
            out.sectorSize = static_cast<std::uint32_t>(size);
        } else if (!word.empty() && word[0] == '-' && word.size() > 1) {
            PrintError("unknown option '" + word + "'; usage: tolvin " + usage);
            return false;
        } else if (out.path.empty()) {
            out.path = word;
        } else {
            PrintError(std::string("usage: tolvin ") + usage);
            return false;
        }
    }
    if (out.path.empty()) {
        PrintError(std::string("usage: tolvin ") + usage);
        return false;
    }
    return true;
}

int OpenDiskSession(const std::vector<std::string>& args, bool allowYes, const char* usage, DiskSession& session) {
    if (!ParseDiskArgs(args, allowYes, usage, session.args)) return kExitUsage;
    session.reporter = TerminalReporter(session.args.yes);
    if (!SelectTargetDisk(session.io, session.args.path, session.args.sectorSize)) return kExitFailure;
    return kExitOk;
}

}  // namespace tolvin::cli
