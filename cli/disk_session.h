// What the disk commands share: a Reporter for the terminal, their common
// options, and opening the disk they work on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/reporter.h"
#include "cli/command.h"
#include "disk/target_disk.h"

namespace tolvin::cli {

// Errors and warnings go to stderr, information to stdout. The question is
// asked on the terminal (y/N); with --yes it is answered yes without asking,
// and without a terminal to ask on it is answered no. For an image file,
// which is not asked about, it is answered yes without a word.
class TerminalReporter final : public Reporter {
public:
    enum class Answer { Ask, YesGiven, ImageFile };
    explicit TerminalReporter(bool assumeYes) : answer_(assumeYes ? Answer::YesGiven : Answer::Ask) {}
    explicit TerminalReporter(Answer answer) : answer_(answer) {}
    void Error(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Information(const std::string& text) override;
    bool Question(const std::string& text) override;

    unsigned errors() const { return errors_; }
    unsigned refusals() const { return refusals_; }   // questions answered no

private:
    Answer answer_;
    unsigned errors_ = 0;
    unsigned refusals_ = 0;
};

// What a disk command works with: the terminal reporter and the disk, with
// the DiskIo that ties them together.
struct DiskSession {
    TerminalReporter reporter{false};
    TargetDisk disk;
    DiskIo io{disk, reporter};

    DiskSession() = default;
    DiskSession(const DiskSession&) = delete;
    DiskSession& operator=(const DiskSession&) = delete;
};

// Selects the disk named by the command line's first operand, with its
// --sector-size and --yes. Returns kExitOk when the session is ready, else the
// exit code to end the command with (the problem has been printed).
// diskOperand: which operand names the disk; imageSectorSize: the sector
// size of an image file when --sector-size is not given (0 = 512).
int OpenDiskSession(const CommandLine& line, DiskSession& session, std::size_t diskOperand = 0,
                    std::uint32_t imageSectorSize = 0);
// The same for a disk named by path (another disk than the command's own).
int OpenDiskSessionAt(const CommandLine& line, DiskSession& session, const std::string& path,
                      std::uint32_t imageSectorSize = 0);

// Whether the standard input is a terminal, where a question can be answered.
bool InputIsTerminal();

// Why `check` calls the session's disk not usable ("no partition table entry
// has a start LBA", ...); empty when it is usable or sector 0 could not be
// read (reported then).
std::string DiskStateProblem(DiskSession& session);

// Asks the question when path is a block device; image files do not ask.
// False (said why) when the answer is no.
bool ConfirmWrite(DiskSession& session, const std::string& path, TextId question);

}  // namespace tolvin::cli
