// tolvin version (also tolvin --version): the program's version and that of
// the loader it installs, read from the embedded loader itself.
#include "boot/blobs.h"
#include "cli/command.h"
#include "config/loader_image.h"
#include "tolvin_version.h"

namespace tolvin::cli {

namespace {

int RunVersion(const CommandLine&) {
    PrintLine("tolvin " TOLVIN_VERSION_TEXT);
    PrintLine("loader " + FormatLoaderVersion(DetectLoaderVersion(LoaderCodeBlob().data())) +
              " (the boot manager this program installs)");
    return kExitOk;
}

const CommandRegistration kVersion{{"version", "", 0, 0, {}, "show the version of tolvin and of the loader it installs",
                                    &RunVersion}};

}  // namespace

}  // namespace tolvin::cli
