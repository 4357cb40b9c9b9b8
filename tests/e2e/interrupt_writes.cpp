// Runs an install or a restore of the configurator's core on a disk image
// and stops it at a chosen write, leaving the disk as that interruption
// leaves it, so that a boot test can start every such state.
//
//   tolvin_e2e_interrupt DISK FAULT install IMAGE BACKUP
//   tolvin_e2e_interrupt DISK FAULT restore BACKUP
//
// FAULT is "none", "N" (the N-th sector write fails and nothing of it lands)
// or "Nshort" (the N-th write fails after the first half of its bytes
// landed: a torn write). install takes the image from a saved image file,
// first saves the backup that the command line's install takes (the sectors
// the install overwrites), then installs; restore puts such a backup back.
// Exit 0 when the operation ended as the fault says (failed at that write,
// or succeeded without a fault), 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/disk_backup.h"
#include "config/image_install.h"
#include "config/loader_image.h"
#include "disk/file_bytes.h"
#include "disk/target_disk.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/test_disk.h"

namespace {

using namespace tolvin;

[[noreturn]] void Fail(const std::string& text) {
    std::fprintf(stderr, "tolvin_e2e_interrupt: %s\n", text.c_str());
    std::exit(1);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string systemText;
    if (!ReadFileBytes(path, 1 << 20, bytes, systemText)) Fail("cannot read " + path + ": " + systemText);
    return bytes;
}

bool Install(DiskIo& io, const std::string& imagePath, const std::string& backupPath) {
    const std::vector<std::uint8_t> bytes = ReadFile(imagePath);
    static LoaderImage image;
    if (bytes.size() > sizeof image) Fail(imagePath + " is larger than an image");
    std::memcpy(image.bytes(), bytes.data(), bytes.size());

    std::vector<std::uint8_t> sector0(io.disk.bytesPerSector);
    if (!ReadSectors(io, 0, sector0.data(), 1)) Fail("cannot read sector 0");
    InstallPlan plan;
    if (const Failure refused = PlanInstall(io.disk, image.sector0.header, OccupiedExtents(io, sector0.data()), plan);
        refused.failed())
        Fail(FailureText(refused));
    DiskBackup backup;
    if (!TakeBackup(io, plan, backup)) Fail("cannot read the sectors to back up");
    const std::vector<std::uint8_t> encoded = EncodeBackup(backup);
    std::string systemText;
    if (!ReplaceFileBytes(backupPath, encoded.data(), encoded.size(), systemText)) Fail("cannot write " + backupPath);
    return InstallImage(io, image);
}

bool Restore(DiskIo& io, const std::string& backupPath) {
    DiskBackup backup;
    if (const Failure damaged = DecodeBackup(ReadFile(backupPath), backupPath, backup); damaged.failed())
        Fail(FailureText(damaged));
    return RestoreBackup(io, backup);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) Fail("usage: tolvin_e2e_interrupt DISK FAULT install IMAGE BACKUP | DISK FAULT restore BACKUP");
    const std::string diskPath = argv[1];
    const std::string fault = argv[2];
    const std::string operation = argv[3];

    test::RecordingReporter reporter;
    TargetDisk target;
    DiskIo io{target, reporter};
    if (!SelectTargetDisk(io, diskPath)) Fail("cannot open " + diskPath);
    std::unique_ptr<SectorDevice> file = std::move(target.device);
    test::FaultySectorDevice faulty(*file);
    target.device = std::make_unique<test::SectorDeviceRef>(faulty);
    if (fault != "none") {
        char* end = nullptr;
        faulty.failNthWrite = static_cast<unsigned>(std::strtoul(fault.c_str(), &end, 10));
        faulty.shortTransfers = std::string(end) == "short";
        if (faulty.failNthWrite == 0 || (*end != 0 && !faulty.shortTransfers)) Fail("not a fault: " + fault);
    }

    bool done = false;
    if (operation == "install" && argc == 6) done = Install(io, argv[4], argv[5]);
    else if (operation == "restore" && argc == 5) done = Restore(io, argv[4]);
    else Fail("unknown operation " + operation);

    const bool expected = fault == "none";
    // A failure that came before the faulty write tests nothing: it fails the run.
    const bool faultReached = expected || faulty.writesSeen >= faulty.failNthWrite;
    if (done != expected || !faultReached) {
        for (const std::string& error : reporter.errors)
            std::fprintf(stderr, "tolvin_e2e_interrupt: %s\n", error.c_str());
        Fail(done || !faultReached ? "the " + operation + " did not reach write " + fault
                                   : "the " + operation + " failed");
    }
    return 0;
}
