// tolvin export DISK|FILE [-o menu.json]: the installed (or saved) menu as a
// JSON configuration, which install --config takes back as it is.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/codepage.h"
#include "cli/command.h"
#include "cli/image_source.h"
#include "config/json_config.h"
#include "disk/file_bytes.h"
#include "disk/file_identity.h"

namespace tolvin::cli {

namespace {

int RunExport(const CommandLine& line) {
    const auto out = line.Value("--output");
    if (out) {
        if (const Failure same = CheckOutputIsNotDisk(*out, line.operands[0]); same.failed()) {
            PrintError(FailureText(same));
            return kExitFailure;
        }
    }
    std::unique_ptr<Codepage> codepage;
    if (!OpenCodepageOption(line, codepage)) return kExitUsage;
    static LoaderImage image;
    if (!ReadMenuAt(line.operands[0], line.SectorSize(), image)) return kExitFailure;
    if (!codepage) codepage = OpenCodepage(GuessedCodepage(image));
    if (!codepage) {
        PrintError("code page " + std::to_string(GuessedCodepage(image)) + " is not known to this system");
        return kExitFailure;
    }
    const std::string json = ConfigToJson(image, *codepage);
    if (!out) {
        const bool written = std::fwrite(json.data(), 1, json.size(), stdout) == json.size();
        return written && std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
    }
    std::string systemText;
    if (!ReplaceFileBytes(*out, reinterpret_cast<const std::uint8_t*>(json.data()), json.size(), systemText)) {
        PrintError(FailureText(Failure(kTextCannotWriteFile, *out, systemText)));
        return kExitFailure;
    }
    return kExitOk;
}

const CommandRegistration kExport{
    {"export", "DISK|FILE", 1, 1,
     {{"--output", "FILE", "write the JSON to FILE instead of the standard output", "-o"},
      {"--codepage", "N", "the code page the item texts are written in, named in the JSON (default: 936 when "
                          "every text is GBK and one is not ASCII, else 1252)", nullptr, kCodepageOption.accepts,
       kCodepageOption.allowed},
      kSectorSizeOption},
     "write the installed menu as a JSON configuration (install --config reads it back)", &RunExport}};

}  // namespace

}  // namespace tolvin::cli
