#include "dos/diskfree.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/statvfs.h>

TEST(FreeSpace, CurrentDirectoryIn64Bits) {
    // Other programs write meanwhile: the figure lies between two readings
    // taken around it, give or take a few megabytes.
    struct statvfs before {
    }, after{};
    ASSERT_EQ(::statvfs(".", &before), 0);
    std::uint64_t bytes = 0;
    ASSERT_TRUE(dos::free_space_current_dir(bytes));
    ASSERT_EQ(::statvfs(".", &after), 0);
    const std::uint64_t low = std::min(before.f_bavail, after.f_bavail) * before.f_frsize;
    const std::uint64_t high = std::max(before.f_bavail, after.f_bavail) * before.f_frsize;
    const std::uint64_t slack = 64u << 20;
    EXPECT_GE(bytes + slack, low);
    EXPECT_LE(bytes, high + slack);
    EXPECT_EQ(bytes % before.f_frsize, 0u);
}
