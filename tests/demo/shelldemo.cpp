// The DOS shell on the real terminal backend, in a tmux pane: the demo's
// window, Alt-X into the shell with its prompt, a Ctrl-C that the shell takes
// and the program survives, exit back to the repainted window, Esc to end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "tests/support/testutil.h"
#include "tests/support/tmux.h"

namespace {

using testutil::Tmux;
using testutil::wait_for_file_text;

bool tmux_missing() { return Tmux::missing(); }

// Starts shelldemo in an 80x25 tmux session in the directory, with a stand-in
// shell, after saving the terminal's modes in modes.before. The shell runs
// without job control, so it stays in the program's process group and a
// Ctrl-C typed in it reaches the waiting program too.
testutil::RunResult start_demo(Tmux& tm, const testutil::TempDir& t, std::vector<std::string> extra) {
    testutil::write_file(t / "shell", "#!/bin/sh\nexec /bin/sh +m\n");
    ::chmod((t / "shell").c_str(), 0755);
    std::vector<std::string> args = {"new-session",
                                     "-d",
                                     "-s",
                                     "demo",
                                     "-x",
                                     "80",
                                     "-y",
                                     "25",
                                     "-c",
                                     t.path(),
                                     "/bin/sh",
                                     "-c",
                                     "stty -g > modes.before; exec \"$@\"",
                                     "sh",
                                     "env",
                                     "QPT_SHELL=" + t / "shell",
                                     "QPT_BACKEND=terminal"};
    args.insert(args.end(), extra.begin(), extra.end());
    return tm.tmux(args);
}

TEST(ShellSmoke, ShellStartsAndReturnsInATerminal) {
    if (tmux_missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    const std::string marks = t / "marks";
    Tmux tm(t / "tmux.sock");
    auto started = start_demo(tm, t, {"SHELL=/bin/false", std::string(QPT_BIN_DIR) + "/shelldemo", marks});
    ASSERT_EQ(started.exit_code, 0) << started.err;

    std::string seen;
    // The title and the key line below it: the whole window is drawn.
    ASSERT_TRUE(tm.wait_for_lines({"SHELL DEMO", "Alt-X: DOS shell"}, seen)) << seen;

    tm.keys({"M-x"});
    ASSERT_TRUE(tm.wait_for("DOS Shell " + t.path() + ">", seen)) << seen;
    EXPECT_EQ(seen.find("SHELL DEMO"), std::string::npos) << "the screen is cleared for the shell\n" << seen;

    // Ctrl-C belongs to the shell; the program waits on.
    tm.keys({"C-c"});
    tm.keys({"echo hi-from-the-shell", "Enter"});
    ASSERT_TRUE(tm.wait_for("\nhi-from-the-shell", seen)) << seen;

    // The shell has the terminal as it was before the program took it over.
    tm.keys({"stty -g > modes.shell; echo modes-saved", "Enter"});
    ASSERT_TRUE(tm.wait_for("\nmodes-saved", seen)) << seen;
    EXPECT_EQ(testutil::read_file(t / "modes.shell"), testutil::read_file(t / "modes.before"));

    tm.keys({"exit", "Enter"});
    ASSERT_TRUE(wait_for_file_text(marks, "back from the shell")) << tm.pane();
    ASSERT_TRUE(tm.wait_for_lines({"SHELL DEMO", "Alt-X: DOS shell"}, seen)) << seen;
    EXPECT_EQ(seen.find("hi-from-the-shell"), std::string::npos) << "the window is repainted\n" << seen;

    tm.keys({"Escape"});
    EXPECT_TRUE(wait_for_file_text(marks, "end")) << tm.pane();
}

// A shell opened before the first screen, after a key check has put the
// terminal in single-key mode, still gets the terminal's own modes.
TEST(ShellSmoke, ShellBeforeTheFirstScreen) {
    if (tmux_missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    const std::string marks = t / "marks";
    Tmux tm(t / "tmux.sock");
    auto started = start_demo(tm, t, {std::string(QPT_BIN_DIR) + "/shelldemo", marks, "shell-first"});
    ASSERT_EQ(started.exit_code, 0) << started.err;

    std::string seen;
    ASSERT_TRUE(tm.wait_for("DOS Shell " + t.path() + ">", seen)) << seen;
    tm.keys({"stty -g > modes.shell; echo modes-saved", "Enter"});
    ASSERT_TRUE(tm.wait_for("\nmodes-saved", seen)) << seen;
    EXPECT_EQ(testutil::read_file(t / "modes.shell"), testutil::read_file(t / "modes.before"));

    tm.keys({"exit", "Enter"});
    ASSERT_TRUE(wait_for_file_text(marks, "back from the shell")) << tm.pane();
    ASSERT_TRUE(tm.wait_for("SHELL DEMO", seen)) << seen;
    tm.keys({"Escape"});
    EXPECT_TRUE(wait_for_file_text(marks, "end")) << tm.pane();
}

}  // namespace

namespace {

// The prompt holds with bash too, whose start-up file sets PS1 anew: the
// user's own ~/.bashrc still runs, then the prompt is set. /bin/sh takes PS1
// from the environment.
TEST(ShellSmoke, PromptWithBashAndSh) {
    if (tmux_missing()) GTEST_SKIP() << "tmux is not installed";
    for (const char* shell : {"/bin/bash", "/bin/sh"}) {
        SCOPED_TRACE(shell);
        if (!testutil::file_exists(shell)) continue;
        testutil::TempDir t;
        testutil::write_file(t / ".bashrc", "PS1='user-prompt> '\necho user-rc-ran\n");
        const std::string marks = t / "marks";
        Tmux tm(t / "tmux.sock");
        auto started = tm.start("demo", 80, 25, t.path(),
                                {"env", "-u", "ENV", "HOME=" + t.path(), "QPT_SHELL=" + std::string(shell),
                                 "QPT_BACKEND=terminal", std::string(QPT_BIN_DIR) + "/shelldemo", marks});
        ASSERT_EQ(started.exit_code, 0) << started.err;
        std::string seen;
        ASSERT_TRUE(tm.wait_for("SHELL DEMO", seen)) << seen;
        tm.keys({"M-x"});
        ASSERT_TRUE(tm.wait_for("DOS Shell " + t.path() + ">", seen)) << seen;
        EXPECT_EQ(seen.find("user-prompt>"), std::string::npos) << seen;
        if (std::string(shell) == "/bin/bash") {
            EXPECT_NE(seen.find("user-rc-ran"), std::string::npos) << seen;
        }
        tm.keys({"cd /", "Enter"});
        ASSERT_TRUE(tm.wait_for("DOS Shell />", seen)) << seen;
        tm.keys({"exit", "Enter"});
        ASSERT_TRUE(wait_for_file_text(marks, "back from the shell")) << tm.pane();
        ASSERT_TRUE(tm.wait_for("SHELL DEMO", seen)) << seen;
        tm.keys({"Escape"});
        EXPECT_TRUE(wait_for_file_text(marks, "end")) << tm.pane();
    }
}

}  // namespace
