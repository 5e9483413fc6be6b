// The mpick program on a real terminal: an 80x25 tmux pane with a private
// server socket. Skipped without tmux.
#include <gtest/gtest.h>

#include <csignal>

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
    auto r =
        tm.start(session, 80, 25, t / dir,
                 {"/bin/sh", "-c",
                  "stty -g > '" + before + "'; \"$@\"; echo \"EXITED $?\"; stty -g > '" + after + "'; exec sleep 30",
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

namespace {

using testutil::Phase;

class MpickSignal : public testing::TestWithParam<testutil::SignalCase> {};

// Every ending signal in the banner pause (the kit's key check has the
// terminal in single-key mode) and on the selection screen: the modes come
// back; Ctrl-C is the break trap's, every other signal ends the program as
// it would.
TEST_P(MpickSignal, EndsAsTheSignalOrTheTrapSays) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    const auto [phase, how] = GetParam();
    testutil::TempDir t;
    testutil::write_file(t / "d/PROJ/A/21401.MHD", "");
    auto out = testutil::end_by_signal(t / "d/PROJ",
                                       {"env", "-u", "NO_COLOR", "QPT_BACKEND=terminal", "QPT_DRIVES=D=" + t / "d",
                                        std::string(QPT_BIN_DIR) + "/mpick"},
                                       phase == Phase::banner ? "-- Version 2.1.071" : "Page  1 of  1", how,
                                       phase == Phase::banner);
    ASSERT_TRUE(out.ready) << out.pane;
    ASSERT_TRUE(out.ended) << out.pane;
    if (how.signal == SIGINT) {
        EXPECT_EQ(out.status, 255) << out.pane;
        EXPECT_NE(out.pane.find("Control-C encountered - program aborted"), std::string::npos) << out.pane;
    } else {
        EXPECT_EQ(out.status, 128 + how.signal) << out.pane;
    }
    EXPECT_EQ(out.after, out.before);
}

INSTANTIATE_TEST_SUITE_P(Signals, MpickSignal, testutil::signal_cases(), testutil::signal_case_name);

// A terminal the screen cannot use is refused before anything is made,
// shown or waited for: no banner, no STRINGS.KVT.
TEST(MpickRefusal, NothingIsMadeOrShownBeforeTheTerminalIsChecked) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    testutil::write_file(t / "d/PROJ/A/21401.MHD", "");
    Tmux tm(t / "tmux.sock");
    int i = 0;
    for (const auto& term : testutil::refused_terminals()) {
        std::vector<std::string> command = {"env"};
        command.insert(command.end(), term.begin(), term.end());
        command.insert(command.end(),
                       {"QPT_BACKEND=terminal", "QPT_DRIVES=D=" + t / "d", std::string(QPT_BIN_DIR) + "/mpick"});
        auto out = testutil::run_to_end(tm, t / "d/PROJ", "refused" + std::to_string(i++), command);
        ASSERT_TRUE(out.ended) << out.pane;
        EXPECT_EQ(out.status, 1) << out.pane;
        EXPECT_EQ(out.pane.find("Version"), std::string::npos) << out.pane;
        EXPECT_FALSE(testutil::file_exists(t / "d/PROJ/STRINGS.KVT")) << term.back();
    }
    // Without a terminal at all.
    testutil::RunOptions o;
    o.cwd = t / "d/PROJ";
    o.env = {{"QPT_BACKEND", "terminal"}, {"QPT_DRIVES", "D=" + t / "d"}};
    auto r = testutil::run({std::string(QPT_BIN_DIR) + "/mpick"}, o);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.err.find("Version"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No terminal for the screen"), std::string::npos) << r.err;
    EXPECT_FALSE(testutil::file_exists(t / "d/PROJ/STRINGS.KVT"));
}

}  // namespace
