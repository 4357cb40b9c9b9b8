#include "disk/target_disk.h"

#include <gtest/gtest.h>

#include "tests/support/temp_file.h"
#include "tests/support/test_disk.h"

namespace tolvin {
namespace {

using test::MemoryDisk;

TEST(TargetDisk, ReadsAndWritesThroughTheDevice) {
    MemoryDisk m(16);
    std::vector<std::uint8_t> out(1024, 0x3C), in(1024);
    EXPECT_TRUE(WriteSectors(m.io, 5, out.data(), 2));
    EXPECT_TRUE(ReadSectorsAt(m.io, 4, 1, in.data(), 2));
    EXPECT_EQ(in, out);
    EXPECT_EQ(m.memory.Sector(6)[511], 0x3C);
    EXPECT_TRUE(m.reporter.errors.empty());
}

TEST(TargetDisk, FailuresAreReportedWithTheSectorAndTheSystemText) {
    struct Case {
        const char* what;
        std::uint64_t lba;
        bool write;
        bool open;
        std::uint32_t code;
        const char* message;
    };
    const Case cases[] = {
        {"read", 7, false, false, 5, "Error read sector 7:Input/output error"},
        {"write", 9, true, false, 5, "Error write sector 9:Input/output error"},
        {"sector 2^31 shows as negative", 0x80000000ull, false, false, 5,
         "Error read sector -2147483648:Input/output error"},
        {"only the low 32 bits are shown", 0x100000003ull, true, false, 5, "Error write sector 3:Input/output error"},
        {"open", 1, false, true, 2, "Can not open the disk!Input/output error"},
        // A failure without a system error code is still reported.
        {"no code", 4, false, false, 0, "Error read sector 4:Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDisk m(8);
        m.faults.failOpen = c.open;
        m.faults.errorCode = c.code;
        m.faults.failReadsAt = {c.lba};
        m.faults.failWritesAt = {c.lba};
        std::vector<std::uint8_t> buffer(512);
        const bool ok = c.write ? WriteSectors(m.io, c.lba, buffer.data(), 1) : ReadSectors(m.io, c.lba, buffer.data(), 1);
        EXPECT_FALSE(ok);
        ASSERT_EQ(m.reporter.errors.size(), 1u);
        EXPECT_EQ(m.reporter.errors[0], c.message);
    }
}

TEST(TargetDisk, AShortTransferIsAFailure) {
    MemoryDisk m(8);
    std::fill(m.memory.bytes.begin(), m.memory.bytes.end(), 0x77);
    m.faults.shortTransfers = true;
    m.faults.failWritesAt = {2};
    std::vector<std::uint8_t> buffer(1024, 0x11);
    EXPECT_FALSE(WriteSectors(m.io, 2, buffer.data(), 2));
    EXPECT_EQ(m.reporter.errors.size(), 1u);
}

TEST(TargetDisk, MessagesInTheUsersLanguage) {
    MemoryDisk m(8);
    m.io.language = Language::SimplifiedChinese;
    m.faults.failReadsAt = {3};
    std::uint8_t buffer[512];
    EXPECT_FALSE(ReadSectors(m.io, 3, buffer, 1));
    ASSERT_EQ(m.reporter.errors.size(), 1u);
    EXPECT_EQ(m.reporter.errors[0], "读取扇区 3 错误：Input/output error");
}

TEST(TargetDisk, NoDiskSelectedFailsAtTheOpen) {
    test::RecordingReporter reporter;
    TargetDisk disk;
    DiskIo io{disk, reporter};
    std::uint8_t buffer[512];
    EXPECT_FALSE(ReadSectors(io, 0, buffer, 1));
    EXPECT_FALSE(WriteSectors(io, 0, buffer, 1));
    EXPECT_FALSE(ReadDiskGeometry(disk));
    ASSERT_EQ(reporter.errors.size(), 2u);
    EXPECT_EQ(reporter.errors[0].rfind("Can not open the disk!", 0), 0u);
}

// Records the LBA of each read.
class LbaRecorder final : public SectorDevice {
public:
    IoStatus Read(std::uint64_t lba, void*, std::uint32_t) override {
        last = lba;
        return IoStatus::Success();
    }
    IoStatus Write(std::uint64_t, const void*, std::uint32_t) override { return IoStatus::Success(); }
    DiskGeometry Geometry() const override { return {16, 63, 512, ~0ull}; }
    std::uint64_t last = 0;
};

TEST(TargetDisk, ReadSectorsAtAddsWithoutOverflow) {
    test::RecordingReporter reporter;
    TargetDisk disk;
    auto recorder = std::make_unique<LbaRecorder>();
    LbaRecorder* seen = recorder.get();
    disk.device = std::move(recorder);
    DiskIo io{disk, reporter};
    std::uint8_t buffer[512];
    EXPECT_TRUE(ReadSectorsAt(io, 0x80000000u, 2, buffer, 1));
    EXPECT_EQ(seen->last, 0x80000002ull);
    EXPECT_TRUE(ReadSectorsAt(io, 0xFFFFFFFFu, 0xFFFFFFFFu, buffer, 1));
    EXPECT_EQ(seen->last, 0x1FFFFFFFEull);
}

TEST(TargetDisk, SelectingAnImageReadsItsGeometry) {
    test::TempFile file;
    file.Write(std::vector<std::uint8_t>(4 * 4096, 0xA5));
    test::ImageDisk image(file.path(), 4096);
    ASSERT_TRUE(image.selected);
    EXPECT_EQ(image.disk.devicePath, file.path());
    EXPECT_EQ(image.disk.bytesPerSector, 4096u);
    EXPECT_EQ(image.disk.heads, kImageHeads);
    EXPECT_EQ(image.disk.sectorsPerTrack, kImageSectorsPerTrack);
    // One sector is 4096 bytes: the byte after it in the buffer is untouched.
    std::vector<std::uint8_t> buffer(4097, 0);
    EXPECT_TRUE(ReadSectors(image.io, 3, buffer.data(), 1));
    EXPECT_EQ(buffer[4095], 0xA5);
    EXPECT_EQ(buffer[4096], 0);

    // A failed selection reports, clears the selection, and keeps the geometry.
    EXPECT_FALSE(SelectTargetDisk(image.io, file.path() + ".missing"));
    EXPECT_TRUE(image.disk.devicePath.empty());
    EXPECT_FALSE(image.disk.device);
    EXPECT_EQ(image.disk.bytesPerSector, 4096u);
    ASSERT_EQ(image.reporter.errors.size(), 1u);
    EXPECT_EQ(image.reporter.errors[0].rfind("Can not open the disk!", 0), 0u);
}

}  // namespace
}  // namespace tolvin
