// tolvin export DISK|FILE [-o menu.json]: the installed (or saved) menu as a
// JSON configuration, which install --config takes back as it is.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command.h"
#include "cli/image_source.h"
#include "config/json_config.h"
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
    static LoaderImage image;
    if (!ReadMenuAt(line.operands[0], line.SectorSize(), image)) return kExitFailure;
    const std::string json = ConfigToJson(image);
    if (!out) {
        std::fwrite(json.data(), 1, json.size(), stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
    }
    std::FILE* file = std::fopen(out->c_str(), "wb");
    bool written = file && std::fwrite(json.data(), 1, json.size(), file) == json.size();
    const int error = errno;
    if (file && std::fclose(file) != 0) written = false;
    if (!written) {
        PrintError(FailureText(Failure(kTextCannotWriteFile, *out, std::strerror(file ? errno : error))));
        return kExitFailure;
    }
    return kExitOk;
}

const CommandRegistration kExport{
    {"export", "DISK|FILE", 1, 1,
     {{"--output", "FILE", "write the JSON to FILE instead of the standard output", "-o"}, kSectorSizeOption},
     "write the installed menu as a JSON configuration (install --config reads it back)", &RunExport}};

}  // namespace

}  // namespace tolvin::cli
