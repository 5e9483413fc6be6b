// The mpick program on a real terminal: an 80x25 tmux pane with a private
// server socket. Skipped without tmux.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/testutil.h"
#include "tests/support/tmux.h"

namespace {

using testutil::Tmux;

// Starts mpick in the project (drive D) in its own session; the pane keeps
// the program's output and the terminal's modes before and after it.
void start(Tmux& tm, const testutil::TempDir& t, const std::string& session, const std::string& dir = "d/PROJ") {
    const std::string before = t / (session + ".before"), after = t / (session + ".after");
    auto r = tm.start(session, 80, 25, t / dir,
                      {"/bin/sh", "-c",
                       "stty -g > '" + before + "'; \"$@\"; echo \"EXITED $?\"; stty -g > '" + after +
                           "'; exec sleep 30",
                       "sh", "env", "-u", "NO_COLOR", "QPT_BACKEND=terminal", "QPT_DRIVES=D=" + t / "d",
                       std::string(QPT_BIN_DIR) + "/mpick"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
}

// Shift-F10 is a key of its own, outside the screen's table: it beeps and
// writes nothing; Esc then ends the run.
TEST(MpickSmoke, ShiftF10IsNotF10) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    testutil::write_file(t / "d/PROJ/A/21401.MHD", "");
    Tmux tm(t / "tmux.sock");
    start(tm, t, "shift");
    std::string seen;
    ASSERT_TRUE(tm.wait_for("Page  1 of  1", seen, 10, "shift")) << seen;
    for (const char* key : {"Enter", "S-F10", "Escape"}) tm.keys({key}, "shift");
    ASSERT_TRUE(tm.wait_for("EXITED", seen, 10, "shift")) << seen;
    EXPECT_NE(seen.find("\nMPICK aborted by operator\nEXITED 255"), std::string::npos) << seen;
    EXPECT_FALSE(testutil::file_exists(t / "d/PROJ/A/MSTR.LST"));
    EXPECT_FALSE(testutil::file_exists(t / "d/PROJ/MPICK.LST"));
}

TEST(MpickSmoke, SelectsAndWritesInATerminal) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    testutil::write_file(t / "d/PROJ/A/21401.MHD", "");
    testutil::write_file(t / "d/PROJ/A/21402.MHD", "");
    testutil::write_file(t / "d/PROJ/A/2140201A.DBF", "");
    Tmux tm(t / "tmux.sock");

    start(tm, t, "pick");
    std::string seen;
    ASSERT_TRUE(tm.wait_for("Page  1 of  1", seen, 10, "pick")) << seen;
    EXPECT_NE(seen.find("Quillon Module Selection Utility"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Selection by MODULE"), std::string::npos) << seen;
    EXPECT_NE(seen.find("┌──"), std::string::npos) << seen;
    EXPECT_NE(seen.find("│   21401   "), std::string::npos) << seen;
    EXPECT_NE(seen.find("│   21402   "), std::string::npos) << seen;
    EXPECT_NE(seen.find("ALT-H Help"), std::string::npos) << seen;
    for (const char* key : {"F4", "Tab", "Enter", "F10"}) tm.keys({key}, "pick");
    ASSERT_TRUE(tm.wait_for("EXITED 0", seen, 10, "pick")) << seen;
    EXPECT_EQ(testutil::read_file(t / "d/PROJ/A/MSTR.LST"), "21402\r\n");
    EXPECT_EQ(testutil::read_file(t / "d/PROJ/MPICK.LST"), "D:\\PROJ\\A\r\n");
    EXPECT_EQ(testutil::read_file(t / "d/PROJ/A/21402.LST").size(), 100u);
    // The shell writes the modes after the exit status: wait for them.
    ASSERT_TRUE(testutil::wait_for_file_text(t / "pick.after", "\n"));
    EXPECT_EQ(testutil::read_file(t / "pick.after"), testutil::read_file(t / "pick.before"));

    // After Esc the end message stays in the pane.
    start(tm, t, "esc");
    ASSERT_TRUE(tm.wait_for("Page  1 of  1", seen, 10, "esc")) << seen;
    tm.keys({"Escape"}, "esc");
    ASSERT_TRUE(tm.wait_for("EXITED 255", seen, 10, "esc")) << seen;
    EXPECT_NE(seen.find("\nMPICK aborted by operator\nEXITED 255"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Quillon"), std::string::npos) << "the screen is given back\n" << seen;
    // The shell writes the modes after the exit status: wait for them.
    ASSERT_TRUE(testutil::wait_for_file_text(t / "esc.after", "\n"));
    EXPECT_EQ(testutil::read_file(t / "esc.after"), testutil::read_file(t / "esc.before"));

    // A message from the scan, printed while the screen is up, stays too.
    const std::string deep = "d/DEEP/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG";
    testutil::write_file(t / (deep + "/21401.MHD"), "");
    start(tm, t, "scan", deep);
    ASSERT_TRUE(tm.wait_for("EXITED 255", seen, 10, "scan")) << seen;
    EXPECT_NE(seen.find("\n\nInternal Error - Memory Allocation Problem in the \"MAKE_ALLMOD_LIST\" routine.\n"
                        "Please report this problem\nEXITED 255"),
              std::string::npos)
        << seen;
    // The shell writes the modes after the exit status: wait for them.
    ASSERT_TRUE(testutil::wait_for_file_text(t / "scan.after", "\n"));
    EXPECT_EQ(testutil::read_file(t / "scan.after"), testutil::read_file(t / "scan.before"));
}

}  // namespace
