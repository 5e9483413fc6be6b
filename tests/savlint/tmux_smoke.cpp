// savlint '#' on the real terminal backend in a tmux pane: the pick, the
// viewer, Esc, and the terminal's modes as they were before.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/testutil.h"
#include "tests/support/tmux.h"

namespace {

TEST(MenuRoadSmoke, PickAndViewInATerminal) {
    if (testutil::Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    testutil::write_file(t / "PLANT.SLV", "X,1;\nD,1;\n");
    testutil::Tmux tm(t / "tmux.sock");
    auto started = tm.start("demo", 80, 25, t.path(),
                            {"/bin/sh", "-c",
                             "stty -g > modes.before; \"$@\"; echo \"rc=$?\" > rc; stty -g > modes.after; sleep 30",
                             "sh", "env", "-u", "QPT_DRIVES", "QPT_BACKEND=terminal", "TERM=xterm-256color",
                             std::string(QPT_BIN_DIR) + "/savlint", "#"});
    ASSERT_EQ(started.exit_code, 0) << started.err;

    std::string seen;
    ASSERT_TRUE(tm.wait_for("Global Save/Load/Verify", seen)) << seen;
    ASSERT_TRUE(tm.wait_for("PLANT.SLV", seen)) << seen;
    tm.keys({"Enter"});
    tm.keys({"F10"});
    ASSERT_TRUE(tm.wait_for("Errors found in PLANT.SLV", seen)) << seen;
    EXPECT_NE(seen.find("Line 1 contains errors"), std::string::npos) << seen;
    tm.keys({"Escape"});
    ASSERT_TRUE(testutil::wait_for_file_text(t / "rc", "rc=")) << tm.pane();
    // The shell writes the modes after the exit status: wait for them too.
    ASSERT_TRUE(testutil::wait_for_file_text(t / "modes.after", "\n")) << tm.pane();
    EXPECT_EQ(testutil::read_file(t / "rc"), "rc=0\n");
    EXPECT_EQ(testutil::read_file(t / "modes.after"), testutil::read_file(t / "modes.before"));
    EXPECT_EQ(testutil::read_file(t / "SLV_ERRS"), testutil::crlf("Line 1 contains errors\n\n1 error found\n"));
    EXPECT_FALSE(testutil::file_exists(t / "STRINGS.KVT"));
}

}  // namespace
