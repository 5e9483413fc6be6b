#include "dos/diskfree.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

TEST(FreeSpace, CurrentDirectoryIn64Bits) {
    std::uint64_t bytes = 0;
    ASSERT_TRUE(dos::free_space_current_dir(bytes));
    struct statvfs st {};
    ASSERT_EQ(::statvfs(".", &st), 0);
    EXPECT_EQ(bytes / st.f_frsize, static_cast<std::uint64_t>(st.f_bavail));
}
