// kitdemo on the real terminal backend in tmux panes: the window in the
// settings' colours, the notice of a too small terminal, the message, the
// question and the key line; Ctrl-Z and fg; a terminal that cannot place the
// cursor; and every ending signal, after which the shell gets the signal's
// status and its terminal modes back.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/testutil.h"
#include "tests/support/tmux.h"

namespace {

using testutil::Tmux;

const std::string kDemo = std::string(QPT_BIN_DIR) + "/kitdemo";
const std::string kSettings = std::string(QPT_SOURCE_DIR) + "/tests/demo";

TEST(KitdemoTmux, DrawsResizesAsksAndEnds) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    Tmux tm(t / "tmux.sock");
    ASSERT_EQ(
        tm.start_watched("demo", t.path(),
                         {"env", "-u", "NO_COLOR", "QPT_BACKEND=terminal", "QPT_DRIVES=D=" + kSettings, kDemo, "D:\\"})
            .exit_code,
        0);
    std::string seen;
    ASSERT_TRUE(tm.wait_for("Kit demo", seen)) << seen;
    ASSERT_TRUE(tm.wait_for("Press Esc for the question", seen)) << seen;
    EXPECT_NE(seen.find("ESC to continue"), std::string::npos) << "message line incomplete\n" << seen;
    EXPECT_NE(seen.find("A window of the kit"), std::string::npos) << seen;
    EXPECT_NE(seen.find("╔"), std::string::npos) << "no box line\n" << seen;
    EXPECT_NE(seen.find("æ"), std::string::npos) << "no national letter\n" << seen;
    // The border in the settings file's colours: yellow on blue.
    const std::string colours = tm.tmux({"capture-pane", "-e", "-p", "-t", "demo"}).out;
    EXPECT_TRUE(colours.find("44m") != std::string::npos || colours.find(";44;") != std::string::npos ||
                colours.find("[44;") != std::string::npos)
        << "no blue background";

    // Too small a terminal gets a notice, wrapped to its width; the screen
    // comes back when it is resized again.
    tm.tmux({"resize-window", "-t", "demo", "-x", "60", "-y", "20"});
    ASSERT_TRUE(tm.wait_for("at least 80 columns", seen)) << seen;
    ASSERT_TRUE(tm.wait_for("This one has 60 columns and 20 rows: please make it larger.", seen)) << seen;
    EXPECT_NE(("\n" + seen).find("\nrows.\n"), std::string::npos) << "notice cut\n" << seen;
    tm.tmux({"resize-window", "-t", "demo", "-x", "80", "-y", "25"});
    ASSERT_TRUE(tm.wait_for("A window of the kit", seen)) << seen;

    // Only Esc takes the message away.
    tm.keys({"x"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NE(tm.pane("demo").find("Press Esc for the question"), std::string::npos) << "message gone before Esc";
    tm.keys({"Escape"});
    ASSERT_TRUE(tm.wait_for("Do you like it? (Y/N)", seen)) << seen;
    tm.keys({"q"});
    tm.keys({"y"});
    ASSERT_TRUE(tm.wait_for("You answered Y", seen)) << seen;
    ASSERT_TRUE(tm.wait_for("Esc End the demo  Y Was yes", seen)) << seen;
    tm.keys({"Escape"});
    int status = -1;
    ASSERT_TRUE(Tmux::wait_end(t.path(), "demo", status)) << tm.pane("demo");
    EXPECT_EQ(status, 0);
    EXPECT_NE(tm.pane("demo").find("answer=Y"), std::string::npos) << tm.pane("demo");
    EXPECT_EQ(testutil::read_file(t / "demo.after"), testutil::read_file(t / "demo.before"));
}

// Ctrl-Z gives the shell its screen; fg takes the screen over again and
// repaints it; at the end the shell's screen is back, without the demo's.
TEST(KitdemoTmux, StopAndContinue) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    Tmux tm(t / "tmux.sock");
    ASSERT_EQ(tm.start("jobs", 80, 25, t.path(), {"env", "PS1=jobs$ ", "/bin/sh", "-i"}).exit_code, 0);
    std::string seen;
    ASSERT_TRUE(tm.wait_for("jobs$", seen, 10, "jobs")) << seen;
    tm.keys({"stty -a > jobs.before; env QPT_BACKEND=terminal QPT_DRIVES='D=" + kSettings + "' '" + kDemo +
                 "' 'D:\\' > /dev/null; echo demo-ended; stty -a > jobs.after",
             "Enter"},
            "jobs");
    ASSERT_TRUE(tm.wait_for("Press Esc for the question", seen, 10, "jobs")) << seen;
    tm.keys({"C-z"}, "jobs");
    ASSERT_TRUE(tm.wait_for("jobs$ ", seen, 10, "jobs")) << seen;
    EXPECT_EQ(seen.find("Kit demo"), std::string::npos) << "the demo's screen stayed after Ctrl-Z\n" << seen;
    tm.keys({"fg", "Enter"}, "jobs");
    ASSERT_TRUE(tm.wait_for("Press Esc for the question", seen, 10, "jobs")) << seen;
    EXPECT_EQ(seen.find("jobs$"), std::string::npos) << "the demo came back drawing on the shell's screen\n" << seen;
    EXPECT_NE(seen.find("A window of the kit"), std::string::npos) << "not repainted after fg\n" << seen;
    tm.keys({"Escape"}, "jobs");
    ASSERT_TRUE(tm.wait_for("Do you like it? (Y/N)", seen, 10, "jobs")) << seen;
    tm.keys({"y"}, "jobs");
    ASSERT_TRUE(tm.wait_for("You answered Y", seen, 10, "jobs")) << seen;
    tm.keys({"Escape"}, "jobs");
    ASSERT_TRUE(tm.wait_for("demo-ended", seen, 10, "jobs")) << seen;
    EXPECT_EQ(seen.find("Kit demo"), std::string::npos) << "the demo's last screen stayed in the shell\n" << seen;
    ASSERT_TRUE(testutil::wait_for_file_text(t / "jobs.after", "\n"));
    EXPECT_EQ(testutil::read_file(t / "jobs.after"), testutil::read_file(t / "jobs.before"));
}

// Refusals name the reason; the terminal is left as it was.
TEST(KitdemoTmux, TerminalsThatCannotPlaceTheCursorAreRefused) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        std::vector<std::string> env;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"TERM=dumb"},
         "This terminal (TERM=dumb) cannot place the cursor: run the program in a terminal that can, or set "
         "QPT_BACKEND=headless with a key script in QPT_KEYS"},
        {{"-u", "TERM"},
         "TERM is not set, so the screen cannot be drawn: set TERM to the terminal's type, or set "
         "QPT_BACKEND=headless with a key script in QPT_KEYS"},
        {{"TERM=no-such-terminal"},
         "The terminal type TERM=no-such-terminal is unknown to the terminal database: set TERM to a type it knows, "
         "or set QPT_BACKEND=headless with a key script in QPT_KEYS"},
    };
    testutil::TempDir t;
    Tmux tm(t / "tmux.sock");
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string session = "refused" + std::to_string(i);
        std::vector<std::string> command = {"env"};
        command.insert(command.end(), cases[i].env.begin(), cases[i].env.end());
        command.insert(command.end(), {"QPT_BACKEND=terminal", kDemo});
        ASSERT_EQ(tm.start_watched(session, t.path(), command).exit_code, 0);
        int status = -1;
        ASSERT_TRUE(Tmux::wait_end(t.path(), session, status)) << tm.pane(session);
        EXPECT_EQ(status, 1) << cases[i].says;
        std::string pane = tm.pane(session);
        // The pane wraps at 80 columns.
        std::string joined;
        for (char c : pane)
            if (c != '\n') joined += c;
        EXPECT_NE(joined.find(cases[i].says), std::string::npos) << pane;
        EXPECT_EQ(testutil::read_file(t / (session + ".after")), testutil::read_file(t / (session + ".before")));
    }
}

class KitdemoSignal : public testing::TestWithParam<testutil::EndingSignal> {};

// Every ending signal on the screen: the terminal's modes back, and the
// shell sees the signal's own status.
TEST_P(KitdemoSignal, OnTheScreenEndsAsTheSignalWould) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    const auto how = GetParam();
    auto out =
        testutil::end_by_signal(t.path(), {"env", "QPT_BACKEND=terminal", kDemo}, "Press Esc for the question", how);
    ASSERT_TRUE(out.ready) << out.pane;
    ASSERT_TRUE(out.ended) << out.pane;
    EXPECT_EQ(out.status, 128 + how.signal) << out.pane;
    EXPECT_EQ(out.after, out.before);
    EXPECT_EQ(out.pane.find("Press Esc for the question"), std::string::npos) << "the screen stayed\n" << out.pane;
}

INSTANTIATE_TEST_SUITE_P(Signals, KitdemoSignal, testing::ValuesIn(testutil::ending_signals()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
