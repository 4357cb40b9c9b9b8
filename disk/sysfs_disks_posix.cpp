// Reads the disk list from sysfs: /sys/block/<name> with its size, sector
// size, the device's vendor and model texts, and the bus it hangs on.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "common/text_helpers.h"
#include "disk/disk_list.h"
#include "disk/disk_text.h"
#include "disk/sysfs_disks.h"

namespace tolvin {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kSysfsSectorBytes = 512;   // sysfs sizes are always in 512-byte units
constexpr const char* kScsiTypeOptical = "5";

// STORAGE_BUS_TYPE numbers that the Linux buses map to.
constexpr std::uint32_t kBusUnknown = 0;
constexpr std::uint32_t kBusScsi = 1;
constexpr std::uint32_t kBusAta = 3;
constexpr std::uint32_t kBus1394 = 4;
constexpr std::uint32_t kBusUsb = 7;
constexpr std::uint32_t kBusIscsi = 9;
constexpr std::uint32_t kBusSas = 10;
constexpr std::uint32_t kBusSd = 12;
constexpr std::uint32_t kBusNvme = 17;

// The file's first line without its line end; empty when it cannot be read.
std::string ReadLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::uint64_t ReadNumber(const fs::path& file, std::uint64_t fallback) {
    const std::string text = ReadLine(file);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
    return std::stoull(text);
}

// The bus, judged by the components of the device's path in the device tree.
std::uint32_t BusOf(const fs::path& blockEntry) {
    std::error_code error;
    const std::string path = fs::weakly_canonical(blockEntry, error).generic_string();
    auto has = [&](const char* part) { return path.find(part) != std::string::npos; };
    if (has("/usb")) return kBusUsb;
    if (has("/nvme")) return kBusNvme;
    if (has("/firewire") || has("/fw")) return kBus1394;
    if (has("/session")) return kBusIscsi;
    if (has("/end_device-")) return kBusSas;
    if (has("/ata")) return kBusAta;
    if (has("/mmc")) return kBusSd;
    if (has("/host") && has("/target")) return kBusScsi;
    return kBusUnknown;
}

// Mount-table fields escape blanks and backslashes as \ooo.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The kernel name a mounted device stands for: /dev/sda1 gives sda1; a
// symbolic link (/dev/disk/by-uuid/...) is followed when it exists here.
std::string DeviceName(const std::string& device) {
    std::error_code error;
    fs::path path(device);
    if (fs::is_symlink(path, error)) path = fs::canonical(path, error);
    const std::string text = path.generic_string();
    if (text.rfind("/dev/", 0) != 0) return {};
    return text.substr(5);
}

// The disk's own name and those of its partitions.
std::set<std::string> NamesOnDisk(const fs::path& diskDir, const std::string& disk) {
    std::set<std::string> names{disk};
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(diskDir, error)) {
        if (fs::exists(entry.path() / "partition", error)) names.insert(entry.path().filename().string());
    }
    return names;
}

std::vector<std::string> MountPointsOf(const std::set<std::string>& names, const std::string& mounts) {
    std::vector<std::string> points;
    std::istringstream lines(mounts);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, point;
        if (!(fields >> device >> point)) continue;
        if (names.count(DeviceName(device))) points.push_back(Unescape(point));
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

std::string JoinWords(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

std::vector<ListedDisk> ListSysfsDisks(const fs::path& sysRoot, const std::string& mounts) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sysRoot / "block", error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());

    std::vector<ListedDisk> disks;
    for (const auto& name : names) {
        const fs::path dir = sysRoot / "block" / name;
        const fs::path device = dir / "device";
        if (!fs::exists(device, error)) continue;
        if (ReadLine(device / "type") == kScsiTypeOptical) continue;
        const std::uint64_t size512 = ReadNumber(dir / "size", 0);
        if (size512 == 0) continue;

        ListedDisk disk;
        disk.name = name;
        disk.devicePath = "/dev/" + name;
        disk.bytesPerSector = static_cast<std::uint32_t>(ReadNumber(dir / "queue" / "logical_block_size", 512));
        if (disk.bytesPerSector == 0) disk.bytesPerSector = 512;
        disk.sectors = size512 * kSysfsSectorBytes / disk.bytesPerSector;
        disk.busType = BusOf(dir);
        std::string vendor = ReadLine(device / "vendor");
        // A PCI vendor number (virtio) is no name, and libata gives every
        // ATA disk the vendor "ATA": its model text names the maker itself.
        if (vendor.rfind("0x", 0) == 0 || CutTrailingBlanks(vendor) == "ATA") vendor.clear();
        disk.model = ModelText(vendor, ReadLine(device / "model"));
        disk.mountPoints = MountPointsOf(NamesOnDisk(dir, name), mounts);
        disk.line = FormatDiskLine(BusTypeName(disk.busType), disk.model,
                                   FormatDiskSize(disk.sectors, disk.bytesPerSector, false),
                                   JoinWords(disk.mountPoints));
        disks.push_back(std::move(disk));
    }
    return disks;
}

}  // namespace tolvin
