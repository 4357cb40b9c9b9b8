// Fuzzes loading a saved loader image file of any version into the
// configuration: recognising it, converting older layouts, clamping.
#include "config/config_session.h"
#include "config/installed_image.h"

using namespace tolvin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InstalledImage installed = InstalledImageFromBytes(std::vector<std::uint8_t>(data, data + size));
    if (!installed.layout) return 0;
    static LoaderImage image;
    ConvertInstalledImage(installed, image);
    ConfigSession session;
    ConvertOldLayout(session, installed.version >> 8, installed.version & 0xFF, installed.bytes);
    return 0;
}
