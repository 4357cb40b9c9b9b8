// tolvin.exe disks under Wine, in the test prefix whose disk count is 0.
#include <gtest/gtest.h>

#include "tests/support/run_cli.h"

namespace tolvin {
namespace {

TEST(DisksCommand, ListsThePhysicalDrivesUpToTheRegistryCount) {
    const test::CliResult result = test::RunCli({"disks"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "");   // a count of 0: no drive is tried, and no registry failure is reported
}

}  // namespace
}  // namespace tolvin
