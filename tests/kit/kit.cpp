// Start-up and keys as a program sees them (the kit's demo program run as a
// user runs it is in tests/demo).
#include <gtest/gtest.h>

#include <csignal>

#include "kit/kit.h"

using namespace kit;

TEST(Kit, CtrlCInTheScriptRaisesTheBreak) {
    static int breaks = 0;
    auto old = std::signal(SIGINT, [](int) { ++breaks; });
    kit_test_start("CtrlC Enter");
    EXPECT_EQ(kit_read_key(), KEY_ENTER);
    EXPECT_EQ(breaks, 1);
    std::signal(SIGINT, old);
}

TEST(Kit, KeyWaitingAndTakingDoNotLogAScreen) {
    kit_test_start("F10 Esc");
    EXPECT_TRUE(kit_key_waiting());
    EXPECT_EQ(kit_take_key(), KEY_F10);
    EXPECT_EQ(kit_read_key(), KEY_ESC);
    EXPECT_FALSE(kit_key_waiting());
    EXPECT_EQ(kit_take_key(), 0);
    EXPECT_EQ(kit_test_log().find("== screen 2"), std::string::npos);
    EXPECT_NE(kit_test_log().find("== screen 1"), std::string::npos);
}
