// The file selector on the real terminal backend, in a tmux pane: load a
// directory, mark a file, leave with F10 and the printed list; a disk error
// prompt answered R; an end with exit code 255 that leaves the terminal's
// modes as they were; and the README's example, printing on the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/testutil.h"
#include "tests/support/tmux.h"

namespace {

using testutil::Tmux;
using testutil::wait_for_file_text;

// Runs selectdemo's pick in an 80x25 session after saving the terminal's
// modes; its output and exit code go to "out", the modes after it to
// modes.after.
testutil::RunResult start_pick(Tmux& tm, const testutil::TempDir& t, const std::string& inject) {
    testutil::write_file(t / "d/P/A.DBF", "");
    testutil::write_file(t / "d/P/B.DBF", "");
    std::string script =
        "stty -g > ../modes.before; \"$@\" > ../out; echo \"exit $?\" >> ../out; "
        "stty -g > ../modes.after; sleep 60";
    return tm.start("demo", 80, 25, t / "d",
                    {"/bin/sh", "-c", script, "sh", "env", "QPT_BACKEND=terminal", "QPT_DRIVES=D=" + t / "d",
                     "QPT_INJECT_DISK_ERROR=" + inject, std::string(QPT_BIN_DIR) + "/selectdemo", "pick", "D:\\P",
                     "DBF", "Select files to be plotted", "0", "8", "0", "3", "-1", "0"});
}

TEST(SelectorSmoke, LoadMarkAndLeave) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    Tmux tm(t / "tmux.sock");
    ASSERT_EQ(start_pick(tm, t, "").exit_code, 0);
    std::string seen;
    ASSERT_TRUE(tm.wait_for("FILE SELECTION: LOAD OR REMOVE FILES", seen)) << seen;
    tm.keys({"F10"});
    ASSERT_TRUE(tm.wait_for("1 directories", seen)) << seen;
    EXPECT_NE(seen.find("A.DBF          B.DBF"), std::string::npos) << seen;
    tm.keys({"Right"});
    tm.keys({"Enter"});
    tm.keys({"F10"});
    ASSERT_TRUE(wait_for_file_text(t / "out", "exit 0")) << tm.pane();
    EXPECT_EQ(testutil::read_file(t / "out"), "result -68\nlist\nD:\\P|B.DBF|A001\nexit 0\n");
    ASSERT_TRUE(wait_for_file_text(t / "modes.after", ":"));
    EXPECT_EQ(testutil::read_file(t / "modes.after"), testutil::read_file(t / "modes.before"));
}

// As the README runs it: in the example's drawing directory, the result
// printed on the terminal itself once the screen is given back.
TEST(SelectorSmoke, PrintQueueExampleShowsItsResult) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    Tmux tm(t / "tmux.sock");
    std::filesystem::copy(std::string(QPT_SOURCE_DIR) + "/examples/qlxxref/L1/P02", t / "P02");
    ASSERT_EQ(tm.start("demo", 80, 25, t / "P02",
                       {"/bin/sh", "-c", "\"$@\"; echo \"exit $?\"; sleep 60", "sh", "env", "QPT_BACKEND=terminal",
                        std::string(QPT_BIN_DIR) + "/selectdemo", "plotq"})
                  .exit_code,
              0);
    std::string seen;
    ASSERT_TRUE(tm.wait_for("Select files to be plotted", seen)) << seen;
    tm.keys({"F10"});
    ASSERT_TRUE(tm.wait_for("1020102A.DBF", seen)) << seen;
    tm.keys({"Enter"});
    tm.keys({"F10"});
    ASSERT_TRUE(tm.wait_for("exit 0", seen)) << seen;
    EXPECT_NE(seen.find("result -68\nlist\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("|1020101A.DBF|A001\n"), std::string::npos) << seen;
}

TEST(SelectorSmoke, DiskErrorAnsweredRetry) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    Tmux tm(t / "tmux.sock");
    ASSERT_EQ(start_pick(tm, t, "D,2,7,1").exit_code, 0);
    std::string seen;
    ASSERT_TRUE(tm.wait_for("FILE SELECTION", seen)) << seen;
    tm.keys({"F10"});
    ASSERT_TRUE(tm.wait_for("Drive not ready error on read from disk D.", seen)) << seen;
    EXPECT_NE(seen.find("Ignore, Abort, Retry?"), std::string::npos) << seen;
    tm.keys({"r"});
    ASSERT_TRUE(tm.wait_for("1 directories", seen)) << seen;
    EXPECT_EQ(seen.find("Drive not ready"), std::string::npos) << "the prompt is gone\n" << seen;
    tm.keys({"Escape"});
    ASSERT_TRUE(wait_for_file_text(t / "out", "exit 0")) << tm.pane();
}

TEST(SelectorSmoke, ExitOnADiskErrorRestoresTheTerminal) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    Tmux tm(t / "tmux.sock");
    ASSERT_EQ(start_pick(tm, t, "D,2,4,1").exit_code, 0);
    std::string seen;
    ASSERT_TRUE(tm.wait_for("FILE SELECTION", seen)) << seen;
    tm.keys({"F10"});
    ASSERT_TRUE(wait_for_file_text(t / "out", "exit 255")) << tm.pane();
    EXPECT_EQ(testutil::read_file(t / "out"), "exit 255\n");
    ASSERT_TRUE(wait_for_file_text(t / "modes.after", ":"));
    EXPECT_EQ(testutil::read_file(t / "modes.after"), testutil::read_file(t / "modes.before"));
    ASSERT_TRUE(tm.wait_for("", seen));
    EXPECT_EQ(seen.find("FILE SELECTION"), std::string::npos) << "the screen is given back\n" << seen;
}

}  // namespace
