// plotq on a real terminal, in tmux panes with a private server: a drive C of
// its own with the stand-in as PAGEOUT, PX and HUB. The whole road to a run
// and the hand-over to HUB; the run's console lines in order whatever ends
// or stops it while a child has the terminal; every ending signal in the
// banner's pause and on the screen; refusals before anything is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "tests/support/testutil.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using testutil::Tmux;

const std::string kPlotq = std::string(QPT_BIN_DIR) + "/plotq";

class PlotqTmux : public ::testing::Test {
protected:
    testutil::TempDir t;
    std::string c, work, standin;

    void SetUp() override {
        if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
        c = t / "c";
        work = c + "/WORK";
        standin = t / "standin";
        fs::copy(std::string(QPT_SOURCE_DIR) + "/data/c", c, fs::copy_options::recursive);
        for (const char* p : {"QPT/PAGEOUT.exe", "QPT/Px.exe", "QPT/Hub"}) {
            fs::copy_file(PLOTQ_STANDIN, c + "/" + p, fs::copy_options::overwrite_existing);
            ::chmod((c + "/" + p).c_str(), 0755);
        }
        testutil::make_dirs(standin);
        testutil::write_file(work + "/A1.DBF", "drawing\n");
        testutil::write_file(work + "/B2.DBF", "drawing\n");
    }
    void codes(const std::string& program, const std::string& words) {
        testutil::write_file(standin + "/codes." + program, words);
    }
    std::vector<std::string> command(std::vector<std::string> args = {}) {
        std::vector<std::string> argv = {"env", "-u", "QPT_BACKEND", "QPT_DRIVES=C=" + c, "STANDIN_DIR=" + standin,
                                         kPlotq};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    // The operator's road from the menu to the run: the first set-up file,
    // both drawings, Y then N.
    void to_the_run(Tmux& tm, const std::string& session) {
        std::string seen;
        ASSERT_TRUE(tm.wait_for("PLOT QUEUE - CHOOSE A PLOT SET-UP FILE", seen, 15, session)) << seen;
        ASSERT_TRUE(tm.wait_for("Alt-H Help", seen, 10, session)) << seen;
        tm.keys({"Enter"}, session);
        ASSERT_TRUE(tm.wait_for("Select files to be plotted", seen, 10, session)) << seen;
        tm.keys({"F10"}, session);
        ASSERT_TRUE(tm.wait_for("B2.DBF", seen, 10, session)) << seen;
        for (const char* key : {"Enter", "Enter", "F10"}) tm.keys({key}, session);
        ASSERT_TRUE(tm.wait_for("with the \"/S\" option?", seen, 10, session)) << seen;
        tm.keys({"y"}, session);
        ASSERT_TRUE(tm.wait_for("in place of \"/S\"?", seen, 10, session)) << seen;
        tm.keys({"n"}, session);
    }
};

TEST_F(PlotqTmux, RunsTheQueueAndHandsOverToHub) {
    codes("PAGEOUT", "7");
    codes("HUB", "5");
    Tmux tm(t / "tmux.sock");
    ASSERT_EQ(tm.start_watched("run", work, command()).exit_code, 0);
    to_the_run(tm, "run");
    std::string seen;
    ASSERT_TRUE(tm.wait_for("PAGEOUT error 7 - Skipping to next file", seen, 10, "run")) << seen;
    ASSERT_TRUE(tm.wait_for("Press <esc> to continue ..", seen, 10, "run")) << seen;
    EXPECT_NE(seen.find("Processing file 1 of 2"), std::string::npos) << "no progress line\n" << seen;
    EXPECT_NE(seen.find("PAGEOUT ran"), std::string::npos) << "no stand-in output\n" << seen;
    tm.keys({"x"}, "run");
    ASSERT_TRUE(tm.wait_for("Processing file 2 of 2", seen, 10, "run")) << seen;
    ASSERT_TRUE(tm.wait_for("PX ran", seen, 10, "run")) << seen;
    int status = -1;
    ASSERT_TRUE(Tmux::wait_end(work, "run", status)) << tm.pane("run");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testutil::read_file(work + "/run.after"), testutil::read_file(work + "/run.before"));
    const std::string log = testutil::read_file(standin + "/log");
    size_t queued = 0;
    for (size_t at = log.find("\nPAGEOUT [C:\\WORK\\"); at != std::string::npos;
         at = log.find("\nPAGEOUT [C:\\WORK\\", at + 1))
        ++queued;
    if (log.rfind("PAGEOUT [C:\\WORK\\", 0) == 0) ++queued;
    EXPECT_EQ(queued, 2u) << log;
    EXPECT_NE(log.find(".DBF/S "), std::string::npos) << log;

    ASSERT_EQ(tm.start_watched("hub", work, command({"#"})).exit_code, 0);
    ASSERT_TRUE(tm.wait_for("PLOT QUEUE - CHOOSE A PLOT SET-UP FILE", seen, 15, "hub")) << seen;
    tm.keys({"Escape"}, "hub");
    ASSERT_TRUE(tm.wait_for("HUB ran", seen, 10, "hub")) << seen;
    ASSERT_TRUE(Tmux::wait_end(work, "hub", status)) << tm.pane("hub");
    EXPECT_EQ(status, 5);
    EXPECT_EQ(testutil::read_file(work + "/hub.after"), testutil::read_file(work + "/hub.before"));
    EXPECT_NE(testutil::read_file(standin + "/log").find("HUB [util]"), std::string::npos);
}

// While PAGEOUT has the terminal, the screen's bytes stay away: a stop and
// fg, a Ctrl-C at the key prompt after it, or SIGTERM leave the run's lines
// and the shell's in the order they were written. PAGEOUT sleeps 3 s first.
class PlotqRunLines : public PlotqTmux {
protected:
    std::string pid_file;

    // plotq from an interactive shell with job control, up to PAGEOUT.
    void start_run(Tmux& tm, const std::string& session, const std::string& pageout_codes = "s3") {
        codes("PAGEOUT", pageout_codes);
        pid_file = t / "plotq.pid";
        const std::string line = "cd '" + work + "'; env -u QPT_BACKEND QPT_DRIVES='C=" + c + "' STANDIN_DIR='" +
                                 standin + "' sh -c 'echo $$ > " + pid_file + "; exec \"$0\"' '" + kPlotq +
                                 "'; echo \"ended $?\"";
        ASSERT_EQ(tm.start(session, 80, 25, work, {"env", "PS1=jobs$ ", "/bin/sh", "-i"}).exit_code, 0);
        std::string seen;
        ASSERT_TRUE(tm.wait_for("jobs$", seen, 10, session)) << seen;
        tm.keys({line, "Enter"}, session);
        to_the_run(tm, session);
        ASSERT_TRUE(tm.wait_for("PAGEOUT ran", seen, 10, session)) << seen;
    }
};

// The shell goes on with its command list at the stop; after fg the run
// goes on below the shell's lines.
TEST_F(PlotqRunLines, StopAndContinue) {
    Tmux tm(t / "tmux.sock");
    start_run(tm, "stop");
    std::string seen;
    tm.keys({"C-z"}, "stop");
    ASSERT_TRUE(tm.wait_for_lines({"Processing file 1 of 2", "PAGEOUT ran", "Stopped", "jobs$"}, seen, 10, "stop"))
        << seen;
    tm.keys({"fg", "Enter"}, "stop");
    EXPECT_TRUE(tm.wait_for_lines({"Processing file 1 of 2", "PAGEOUT ran", "Stopped", "jobs$ fg", "PX ran",
                                   "Processing file 2 of 2", "PAGEOUT ran", "PX ran", "jobs$"},
                                  seen, 20, "stop"))
        << seen;
}

// A stop and fg at the key prompt after PAGEOUT's error: the prompt still
// takes a single key, unechoed, as before the stop.
TEST_F(PlotqRunLines, StopAndContinueAtTheKeyPrompt) {
    Tmux tm(t / "tmux.sock");
    start_run(tm, "prompt", "7");
    std::string seen;
    ASSERT_TRUE(tm.wait_for("Press <esc> to continue ..", seen, 10, "prompt")) << seen;
    tm.keys({"C-z"}, "prompt");
    ASSERT_TRUE(tm.wait_for_lines({"Press <esc> to continue ..", "Stopped", "jobs$"}, seen, 10, "prompt")) << seen;
    tm.keys({"fg", "Enter"}, "prompt");
    ASSERT_TRUE(tm.wait_for_lines({"Stopped", "jobs$ fg"}, seen, 10, "prompt")) << seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // plotq takes the terminal back
    tm.keys({"x"}, "prompt");
    EXPECT_TRUE(tm.wait_for_lines({"jobs$ fg", "Processing file 2 of 2", "PX ran", "jobs$"}, seen, 15, "prompt"))
        << seen;
    EXPECT_EQ(seen.find("\nx\n"), std::string::npos) << "the key was echoed\n" << seen;
}

// Ctrl-C while PAGEOUT sleeps ends PAGEOUT; Ctrl-C at the key prompt after
// its error ends plotq with the break's message.
TEST_F(PlotqRunLines, BreakAtTheKeyPrompt) {
    Tmux tm(t / "tmux.sock");
    start_run(tm, "break");
    std::string seen;
    tm.keys({"C-c"}, "break");
    ASSERT_TRUE(tm.wait_for("Press <esc> to continue ..", seen, 10, "break")) << seen;
    tm.keys({"C-c"}, "break");
    EXPECT_TRUE(
        tm.wait_for_lines({"Processing file 1 of 2", "PAGEOUT ran", "PAGEOUT error", "Press <esc> to continue ..",
                           "Aborting - Cancelled by operator", "ended 10", "jobs$"},
                          seen, 15, "break"))
        << seen;
}

TEST_F(PlotqRunLines, TerminatedWhilePageoutRuns) {
    Tmux tm(t / "tmux.sock");
    start_run(tm, "term");
    std::string seen;
    ASSERT_TRUE(testutil::wait_for_file_text(pid_file, "\n"));
    ::kill(std::atoi(testutil::read_file(pid_file).c_str()), SIGTERM);
    EXPECT_TRUE(tm.wait_for_lines({"Processing file 1 of 2", "PAGEOUT ran", "ended 143", "jobs$"}, seen, 15, "term"))
        << seen;
}

using testutil::Phase;

class PlotqSignal : public testing::TestWithParam<testutil::SignalCase> {};

// Every ending signal in the banner's pause and on the menu: the modes come
// back; Ctrl-C is the break handler's, every other signal ends the program
// as it would.
TEST_P(PlotqSignal, EndsAsTheSignalOrTheHandlerSays) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    const auto [phase, how] = GetParam();
    testutil::TempDir t;
    auto out = testutil::end_by_signal(
        t.path(), {"env", "-u", "QPT_BACKEND", "-u", "QPT_DRIVES", kPlotq},
        phase == Phase::banner ? "-- Version 1.0.091" : "PLOT QUEUE - CHOOSE A PLOT SET-UP FILE", how);
    ASSERT_TRUE(out.ready) << out.pane;
    ASSERT_TRUE(out.ended) << out.pane;
    if (how.signal == SIGINT) {
        EXPECT_EQ(out.status, 10) << out.pane;
        EXPECT_NE(out.pane.find("Aborting - Cancelled by operator"), std::string::npos) << out.pane;
    } else {
        EXPECT_EQ(out.status, 128 + how.signal) << out.pane;
    }
    EXPECT_EQ(out.after, out.before);
}

INSTANTIATE_TEST_SUITE_P(Signals, PlotqSignal, testutil::signal_cases(), testutil::signal_case_name);

// Refusals come before the banner and its pause, and leave no STRINGS.KVT.
TEST(PlotqRefusal, SettingsAndTerminalAreCheckedBeforeTheBanner) {
    if (Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    Tmux tm(t / "tmux.sock");
    std::vector<std::vector<std::string>> envs = testutil::refused_terminals();
    envs.push_back({"QPT_DRIVES=C"});
    int i = 0;
    for (const auto& env : envs) {
        std::vector<std::string> command = {"env", "-u", "QPT_BACKEND"};
        command.insert(command.end(), env.begin(), env.end());
        command.push_back(kPlotq);
        auto out = testutil::run_to_end(tm, t.path(), "refused" + std::to_string(i++), command);
        ASSERT_TRUE(out.ended) << out.pane;
        EXPECT_EQ(out.status, 1) << out.pane;
        EXPECT_EQ(out.pane.find("Version"), std::string::npos) << out.pane;
        EXPECT_FALSE(testutil::file_exists(t / "STRINGS.KVT")) << env.back();
        EXPECT_EQ(out.after, out.before);
    }
    // Without a terminal at all.
    testutil::RunOptions o;
    o.cwd = t.path();
    o.unset = {"QPT_BACKEND", "QPT_DRIVES"};
    auto r = testutil::run({kPlotq}, o);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.err.find("Version"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No terminal for the screen"), std::string::npos) << r.err;
    EXPECT_FALSE(testutil::file_exists(t / "STRINGS.KVT"));
}

}  // namespace
