#include "cli/disk_session.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#define TOLVIN_ISATTY(fd) _isatty(fd)
#else
#include <sys/stat.h>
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

int OpenDiskSession(const CommandLine& line, DiskSession& session, std::size_t diskOperand,
                    std::uint32_t imageSectorSize) {
    return OpenDiskSessionAt(line, session, line.operands.at(diskOperand), imageSectorSize);
}

int OpenDiskSessionAt(const CommandLine& line, DiskSession& session, const std::string& path,
                      std::uint32_t imageSectorSize) {
    session.reporter = TerminalReporter(line.Has(kYesOption.name));
    // The system's text follows the message after a blank: "Error read sector 2048: <why>".
    session.io.systemTextSeparator = " ";
    const std::uint32_t sectorSize = line.Has(kSectorSizeOption.name) ? line.SectorSize() : imageSectorSize;
    if (!SelectTargetDisk(session.io, path, sectorSize)) return kExitFailure;
    return kExitOk;
}

bool IsBlockDevice(const std::string& path) {
#ifdef _WIN32
    return path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0;
#else
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
#endif
}

bool ConfirmWrite(DiskSession& session, const std::string& path, TextId question) {
    if (!IsBlockDevice(path)) return true;
    if (session.reporter.Question(FormatText(MessageText(question), {TextArg{path}}))) return true;
    PrintError("nothing was written");
    return false;
}

}  // namespace tolvin::cli
