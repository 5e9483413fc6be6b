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
    auto started = tm.start(
        "demo", 80, 25, t.path(),
        {"/bin/sh", "-c", "stty -g > modes.before; \"$@\"; echo \"rc=$?\" > rc; stty -g > modes.after; sleep 30", "sh",
         "env", "-u", "QPT_DRIVES", "QPT_BACKEND=terminal", "TERM=xterm-256color",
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

namespace {

using testutil::Phase;

class SavlintSignal : public testing::TestWithParam<testutil::SignalCase> {};

// Every ending signal, in the command line's banner pause (the terminal in
// single-key mode) and on the '#' road's screen: the modes come back and the
// shell sees the signal's own status.
TEST_P(SavlintSignal, EndsAsTheSignalWould) {
    if (testutil::Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    const auto [phase, how] = GetParam();
    testutil::TempDir t;
    testutil::write_file(t / "PLANT.SLV", "X,1;\n");
    const std::string savlint = std::string(QPT_BIN_DIR) + "/savlint";
    auto out =
        phase == Phase::banner
            ? testutil::end_by_signal(t.path(), {"env", "-u", "QPT_DRIVES", savlint, "PLANT"}, "-- Version", how, true)
            : testutil::end_by_signal(t.path(), {"env", "-u", "QPT_DRIVES", "QPT_BACKEND=terminal", savlint, "#"},
                                      "Global Save/Load/Verify", how);
    ASSERT_TRUE(out.ready) << out.pane;
    ASSERT_TRUE(out.ended) << out.pane;
    EXPECT_EQ(out.status, 128 + how.signal) << out.pane;
    EXPECT_EQ(out.after, out.before);
}

INSTANTIATE_TEST_SUITE_P(Signals, SavlintSignal, testutil::signal_cases(), testutil::signal_case_name);

}  // namespace

namespace {

// Past the file-size limit the writes fail and are reported, instead of
// SIGXFSZ ending the program with the terminal raw: the store cannot be
// written (the run goes on without it), SLV_ERRS is incomplete, and the
// viewer's fatal message ends the road with 1 through the shutdown.
TEST(MenuRoadSmoke, FileSizeLimitFailsTheWritesInstead) {
    if (testutil::Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    testutil::write_file(t / "PLANT.SLV", "X,1;\nD,1;\n");
    testutil::Tmux tm(t / "tmux.sock");
    ASSERT_EQ(tm.start_watched("limit", t.path(),
                               {"/bin/sh", "-c", "ulimit -f 0; exec \"$@\"", "sh", "env", "-u", "QPT_DRIVES",
                                "QPT_BACKEND=terminal", std::string(QPT_BIN_DIR) + "/savlint", "#"})
                  .exit_code,
              0);
    std::string seen;
    ASSERT_TRUE(tm.wait_for("PLANT.SLV", seen, 10, "limit")) << seen;
    tm.keys({"Enter"}, "limit");
    tm.keys({"F10"}, "limit");
    ASSERT_TRUE(tm.wait_for("Error writing SLV_ERRS: the list is incomplete", seen, 10, "limit")) << seen;
    tm.keys({"Escape"}, "limit");
    ASSERT_TRUE(tm.wait_for("Problems displaying error file (SLV_ERRS)", seen, 10, "limit")) << seen;
    tm.keys({"Escape"}, "limit");
    int status = -1;
    ASSERT_TRUE(testutil::Tmux::wait_end(t.path(), "limit", status)) << tm.pane("limit");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testutil::read_file(t / "limit.after"), testutil::read_file(t / "limit.before"));
    EXPECT_FALSE(testutil::file_exists(t / "STRINGS.KVT"));
}

}  // namespace
