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
#include "cli/terminal_text.h"

namespace tolvin::cli {

void TerminalReporter::Error(const std::string& text) {
    ++errors_;
    PrintError(text);
}

void TerminalReporter::Warning(const std::string& text) { PrintError("warning: " + text); }

void TerminalReporter::Information(const std::string& text) { PrintLine(text); }

bool TerminalReporter::Question(const std::string& text) {
    if (assumeYes_) {
        PrintLine(text + " yes (--yes)");
        return true;
    }
    if (!TOLVIN_ISATTY(0)) {
        PrintError(text + " Not answered: no terminal to ask on (give --yes to answer yes).");
        return false;
    }
    std::fprintf(stderr, "%s [y/N] ", TerminalSafe(text).c_str());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes";
}

int OpenDiskSession(const CommandLine& line, DiskSession& session) {
    session.reporter = TerminalReporter(line.Has(kYesOption.name));
    // The system's text follows the message after a blank: "Error read sector 2048: <why>".
    session.io.systemTextSeparator = " ";
    if (!SelectTargetDisk(session.io, line.operands.at(0), line.SectorSize())) return kExitFailure;
    return kExitOk;
}

}  // namespace tolvin::cli
