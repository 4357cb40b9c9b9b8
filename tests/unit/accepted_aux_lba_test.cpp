// The auxLba values that a configuration may name, as the command line
// tells them after a refusal, must be exactly those that the install takes.
#include <gtest/gtest.h>

#include "config/image_install.h"
#include "tests/support/test_disk.h"

namespace tolvin {
namespace {

TEST(AcceptedAuxLbas, AgreeWithThePlanAtEveryEdge) {
    test::MemoryDisk disk(8192);
    std::uint8_t* sector0 = disk.memory.bytes.data();
    test::SetEntry(sector0, 0, 0x0C, 63, 2000);      // leaves 1..62 before it: room for the whole image
    test::SetEntry(sector0, 1, 0x83, 2100, 10);      // a gap of 37 sectors before it
    test::SetEntry(sector0, 2, 0x83, 6000, 2150);    // 42 sectors behind it
    sector0[510] = 0x55;
    sector0[511] = 0xAA;
    const auto extents = OccupiedExtents(disk.io, sector0);
    LoaderHeader header{};
    for (unsigned itemCount : {2u, 9u}) {
        SCOPED_TRACE(itemCount);
        header.itemCount = static_cast<std::uint8_t>(itemCount);
        const std::uint64_t written = ImageSectorCount(itemCount, 512) - 1;
        const auto accepted = AcceptedAuxLbas(disk.disk, header, extents);
        ASSERT_FALSE(accepted.empty());
        EXPECT_EQ(accepted.front(), (std::pair<std::uint64_t, std::uint64_t>{1, 63 - written}));
        EXPECT_EQ(accepted.back().second, 8192u - 30);   // the start-up read ends at the disk's end
        const auto takes = [&](std::uint64_t auxLba) {
            header.auxLba = auxLba;
            InstallPlan plan;
            return !PlanInstall(disk.disk, header, extents, plan).failed();
        };
        std::uint64_t taken = 0;
        for (const auto& [first, last] : accepted) {
            EXPECT_TRUE(takes(first)) << first;
            EXPECT_TRUE(takes(last)) << last;
            EXPECT_FALSE(takes(first - 1)) << first - 1;
            EXPECT_FALSE(takes(last + 1)) << last + 1;
            taken += last - first + 1;
        }
        std::uint64_t counted = 0;   // and nothing between the ranges is taken
        for (std::uint64_t lba = 0; lba <= 8192; ++lba) counted += takes(lba);
        EXPECT_EQ(counted, taken);
    }
}

}  // namespace
}  // namespace tolvin
