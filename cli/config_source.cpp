#include "cli/config_source.h"

#include <filesystem>

#include "common/utf8_path.h"
#include "config/installed_image.h"
#include "config/json_config.h"
#include "disk/file_bytes.h"
#include "graphics/canvas_menu_look.h"
#include "graphics/look_plan.h"
#include "partitions/partition_list.h"

namespace tolvin::cli {

namespace {

constexpr std::size_t kConfigFileCapacity = 1 << 20;

// A picture named in a configuration is found beside the configuration file.
void ResolvePictures(const std::string& configPath, MenuLookPlan& plan) {
    const std::filesystem::path folder = PathFromUtf8(configPath).parent_path();
    const auto resolve = [&](std::string& picture) {
        if (!picture.empty() && PathFromUtf8(picture).is_relative()) picture = Utf8FromPath(folder / PathFromUtf8(picture));
    };
    resolve(plan.backgroundPicture);
    for (std::string& picture : plan.itemPictures) resolve(picture);
}

bool ReadFile(const std::string& path, std::size_t capacity, std::vector<std::uint8_t>& bytes) {
    std::string systemText;
    if (ReadFileBytes(path, capacity, bytes, systemText)) return true;
    PrintError(FailureText({kTextCannotReadFile, path, systemText.empty() ? "empty or too large" : systemText}));
    return false;
}

int FromJson(const std::string& path, PreviewCanvas& canvas, DiskSession& disk, ConfigSession& session) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(path, kConfigFileCapacity, bytes)) return kExitFailure;
    LayOutShippedImage(session.image);
    MenuLookPlan plan;
    const Failure refused = ConfigFromJsonForDisk(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), disk.disk, session.image, plan);
    if (refused.failed()) {
        PrintError(path + ": " + FailureText(refused));
        return kExitFailure;
    }
    ResolvePictures(path, plan);
    // The texts are stored in the code page of the configuration, which the reading has checked.
    canvas.codepage = OpenCodepage(plan.codepage);
    if (const Failure failed = DrawLookPlan(canvas, session.image, plan, disk.reporter); failed.failed()) {
        PrintError(FailureText(failed));
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

// (install also takes --from, which --config excludes)
constinit const OptionSpec kConfigOption{
    "--config", "FILE",
    "the menu as a JSON configuration (see export). Its pictures are BMP files of 1, 4, 8, 16, 24 or 32 bits "
    "per pixel (background at least 200 x 48, item at least 16 x 16; the top-left part is used); each pixel "
    "takes the nearest of the 16 menu colours, black pixels stay unlit, and each 8 x 16 cell shows its lit "
    "pixels in the colour of the last of them",
    nullptr, nullptr, "", "--from"};

int BuildConfig(const CommandLine& line, DiskSession& disk, ConfigBase base, ConfigSession& session) {
    PreviewCanvas canvas;
    if (!CreatePreviewCanvas(canvas, Language::English, disk.reporter)) return kExitFailure;
    CanvasMenuLook look(canvas, disk.reporter);
    // The partition list is read only where defaults may be built from it.
    const bool needsPartitions = !line.Has(kConfigOption.name) && !line.Has("--from");
    const std::vector<ListedPartition> partitions =
        needsPartitions ? ListPartitions(disk.io) : std::vector<ListedPartition>();
    const LoadContext context{disk.io, partitions, look};
    int result = kExitOk;
    const auto json = line.Value(kConfigOption.name);
    if (json) {
        ResetConfig(session);
        result = FromJson(*json, canvas, disk, session);
    } else if (const auto saved = line.Value("--from")) {
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(*saved, kImageBufferBytes, bytes)) {
            result = kExitFailure;
        } else if (const InstalledImage installed = InstalledImageFromBytes(bytes);
                   !ConfigurationTakeable(installed)) {
            PrintError(*saved + " holds no loader configuration that can be read");
            result = kExitFailure;
        } else {
            LoadConfigFromFile(session, *saved, context);
        }
    } else if (base == ConfigBase::Disk) {
        ReadConfigFromDisk(session, context);
    } else {
        ResetConfig(session);
        BuildDefaultConfig(session, context);
    }
    DestroyPreviewCanvas(canvas);
    // A disk that could not be read whole (said already) gets nothing written
    // from what was half read.
    if (result == kExitOk && disk.reporter.errors()) {
        PrintError("the disk could not be read whole, so nothing was written");
        result = kExitFailure;
    }
    if (!json) StoreDiskGeometry(session.image.sector0.header, disk.disk);   // (a JSON one gets it as it says)
    session.workingHeader = session.image.sector0.header;
    return result;
}

}  // namespace tolvin::cli
