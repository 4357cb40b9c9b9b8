#include "cli/disk_session.h"

#include <cstdio>
#include <iostream>

#include "cli/command.h"
#include "cli/terminal_text.h"
#include "disk/disk_check.h"

namespace tolvin::cli {

void TerminalReporter::Error(const std::string& text) {
    ++errors_;
    PrintError(text);
}

void TerminalReporter::Warning(const std::string& text) { PrintError("warning: " + text); }

void TerminalReporter::Information(const std::string& text) { PrintLine(text); }

bool TerminalReporter::Question(const std::string& text) {
    if (answer_ == Answer::ImageFile) return true;
    if (answer_ == Answer::YesGiven) {
        PrintLine(text + " yes (--yes)");
        return true;
    }
    if (!InputIsTerminal()) {
        PrintError(text + " Not answered: no terminal to ask on (give --yes to answer yes).");
        ++refusals_;
        return false;
    }
    std::fprintf(stderr, "%s [y/N] ", TerminalSafe(text).c_str());
    std::fflush(stderr);
    std::string answer;
    const bool yes = std::getline(std::cin, answer) &&
                     (answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes");
    if (!yes) ++refusals_;
    return yes;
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

std::string DiskStateProblem(DiskSession& session) {
    const unsigned errorsBefore = session.reporter.errors();
    const std::uint32_t state = CheckDiskState(session.io);
    if (DiskStateUsable(state) || session.reporter.errors() != errorsBefore) return {};
    if (state == kDiskStateInvalidTable) return "a boot indicator of the partition table is neither 0x00 nor 0x80";
    return "no partition table entry has a start LBA";
}

bool ConfirmWrite(DiskSession& session, const std::string& path, TextId question) {
    if (!IsBlockDevice(path)) return true;
    if (session.reporter.Question(FormatText(MessageText(question), {TextArg{path}}))) return true;
    PrintError("nothing was written");
    return false;
}

}  // namespace tolvin::cli
