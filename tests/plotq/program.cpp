// The print queue run as a program on the headless backend, on a drive C of
// its own with the stand-in installed as PAGEOUT, PX and HUB.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "tests/screenlib/help_fixture.h"
#include "tests/support/testutil.h"

namespace {

namespace fs = std::filesystem;
using helptest::LogEntry;

// The program under test is the built binary, found through a directory fixed when the tests are
// compiled.
const std::string kPlotq = std::string(QPT_BIN_DIR) + "/plotq";

class PlotqProgram : public ::testing::Test {
protected:
    testutil::TempDir tmp;
    std::string c, work, standin;

    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a build without the program
        // reports skips, not failures.
        if (!fs::exists(kPlotq)) GTEST_SKIP() << "plotq is not built";
        c = tmp / "c";
        work = c + "/WORK";
        standin = tmp / "standin";
        // A full copy, since tests delete and overwrite files under it and the source tree must
        // stay as it is.
        fs::copy(std::string(QPT_SOURCE_DIR) + "/data/c", c, fs::copy_options::recursive);
        testutil::make_dirs(work);
        testutil::make_dirs(standin);
        // Mixed case: the DOS paths find them all the same.
        install("QPT/PageOut.exe");
        install("QPT/Px.EXE");
        install("QPT/hub");
        // The names matter, not the contents: the selector offers these three, and each files=
        // list is compared with them.
        for (const char* d : {"A1.DBF", "B2.DBF", "C3.DBF"}) testutil::write_file(work + "/" + d, "drawing");
    }
    void install(const std::string& rel) {
        fs::copy_file(PLOTQ_STANDIN, c + "/" + rel, fs::copy_options::overwrite_existing);
        ::chmod((c + "/" + rel).c_str(), 0755);
    }
    void codes(const std::string& program, const std::string& words) {
        testutil::write_file(standin + "/codes." + program, words);
    }
    std::string standin_log() {
        return testutil::file_exists(standin + "/log") ? testutil::read_file(standin + "/log") : "";
    }

    // Runs the program once to its end. The keys must lead all the way out of it, since nothing
    // can be typed after the start.
    testutil::RunResult plotq(const std::string& keys, std::vector<std::string> args = {},
                              std::map<std::string, std::string> env = {}) {
        testutil::write_file(tmp / "keys", keys);
        // Emptied before each run, so shots() and messages() tell of the latest run alone when a
        // test makes several.
        testutil::write_file(tmp / "screen.log", "");
        args.insert(args.begin(), kPlotq);
        testutil::RunOptions o;
        o.cwd = work;
        o.env = {{"QPT_DRIVES", "C=" + c},
                 {"QPT_BACKEND", "headless"},
                 {"QPT_KEYS", tmp / "keys"},
                 {"QPT_SCREEN_LOG", tmp / "screen.log"},
                 {"STANDIN_DIR", standin}};
        // The caller's values are laid over the defaults, so a test can replace one of them as
        // well as add its own, such as PATH.
        for (auto& [k, v] : env) o.env[k] = v;
        // Taken out of the inherited environment, so settings in the tester's own shell can't
        // change the result.
        o.unset = {"QPT_SHELL", "QPT_LANG", "QPT_VIDEO_MODE"};
        return testutil::run(args, o);
    }
    std::vector<LogEntry> shots() {
        return helptest::screens(helptest::parse_log(testutil::read_file(tmp / "screen.log")));
    }
    // The message texts the bottom row showed, in order.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const LogEntry& s : shots()) {
            const std::string& row = s.rows[24];
            // Only a bottom row with the Esc prompt counts as a message; others, such as "Alt-H
            // Help", are passed over. The text runs from column 1 to just before the prompt, and a
            // blank at its start is kept, which is why some expected texts begin with one.
            size_t esc = row.find("ESC to continue");
            if (esc != std::string::npos) out.push_back(helptest::rtrim(row.substr(1, esc - 1)));
        }
        return out;
    }
    bool work_has(const std::string& name) { return testutil::file_exists(work + "/" + name); }
};

TEST_F(PlotqProgram, EscAtTheMenuEnds) {
    auto r = plotq("Esc");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("PLOTQ"), std::string::npos) << "the banner on standard error";
    EXPECT_EQ(standin_log(), "") << "HUB only with #";
    // The store is removed on a normal end, even when nothing was chosen.
    EXPECT_FALSE(work_has("STRINGS.KVT"));
    auto s = shots();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_ROW(s[0].rows[5], std::string(21, ' ') + "PLOT QUEUE - CHOOSE A PLOT SET-UP FILE");
    EXPECT_ROW(s[0].rows[8], std::string(18, ' ') + "│  A STD.150      c:\\QPT\\STD.150           │");
    EXPECT_EQ(s[0].rows[24], "Alt-H Help");
}

// The help and the key help leave the cursor on the highlighted choice.
TEST_F(PlotqProgram, CursorBackOnTheChoiceAfterHelp) {
    // Six screens come of these keys: the menu, the choice after Down, the help, the menu again,
    // the key help, the menu again. The last Esc ends the program without another screen.
    auto r = plotq("Down AltH Esc AltK Esc Esc");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    auto s = shots();
    ASSERT_EQ(s.size(), 6u);
    EXPECT_ROW(s[2].rows[14], "║" + std::string(20, ' ') + "PLOT QUEUE: THE PLOT SET-UP FILE" + std::string(26, ' ') +
                                  "║");  // the help
    // The three screens with the menu on top after Down. The first choice is on row 8, so the
    // highlighted second one is on row 9.
    for (size_t i : {1u, 3u, 5u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i].cursor_row, 9);
        EXPECT_EQ(s[i].cursor_col, 21);
    }
}

TEST_F(PlotqProgram, MenuCallHandsOverToHub) {
    codes("HUB", "42");
    auto r = plotq("Esc", {"#x"});
    EXPECT_EQ(r.exit_code, 42) << r.err;
    EXPECT_EQ(r.out, "HUB ran\n");
    std::string log = standin_log();
    EXPECT_EQ(log.substr(0, log.find(" cwd=")), "HUB [util]");
    EXPECT_NE(log.find(" cwd=" + work + " "), std::string::npos) << log;
    EXPECT_NE(log.find(" files=A1.DBF,B2.DBF,C3.DBF "), std::string::npos) << "STRINGS.KVT gone: " << log;
    // HUB starts with the three standard descriptors alone; a file the program had left open
    // across the hand-over would show up here.
    EXPECT_NE(log.find(" fds=0,1,2\n"), std::string::npos) << log;

    // No HUB to return to.
    fs::remove(c + "/QPT/hub");
    // With nothing to hand over to, the program still ends with 0 and says so on standard output,
    // after a bell.
    r = plotq("Esc", {"#"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "\a\n\n\nNot enough memory to return to menu");
}

TEST_F(PlotqProgram, MissingSetUpFileAndTypedPaths) {
    fs::remove(c + "/QPT/STD.300");
    // B: not there; E: a typed path that is not there either, then Esc back
    // to the form's menu and Esc to end.
    auto r = plotq("Down Enter Esc \"e\" Enter \"c:\\nope.150\" F10 Esc Esc Esc");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The paths are shown as the menu or the user spelled them, not as the files are named on the
    // disk.
    std::vector<std::string> want = {" File not found  c:\\QPT\\std.300", " File not found  c:\\nope.150"};
    EXPECT_EQ(messages(), want);
    EXPECT_EQ(r.out, "");
}

TEST_F(PlotqProgram, BreakAndBrokenFiles) {
    // Ctrl-C at the menu: the break's exit code, the store left where it is.
    auto r = plotq("CtrlC");
    EXPECT_EQ(r.exit_code, 10);
    EXPECT_EQ(r.out, "\a\n\nAborting - Cancelled by operator\n\n");
    EXPECT_TRUE(work_has("STRINGS.KVT"));
    // Removed by hand, because the break left it and the checks after the next runs must tell of
    // those runs alone.
    fs::remove(work + "/STRINGS.KVT");

    // A broken menu file is fatal.
    testutil::write_file(c + "/QPT2/M_SCR102.DSC", "H,0,\"T\",0,5,10,6,30,7,12\r\nO,\"a\"\r\nO,\"b\"\r\n");
    r = plotq("Esc");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"Short Err (c:/QPT2\\m_scr102.dsc) Line 1 Fld 10"});
    // A fatal end removes the store, unlike the break above.
    EXPECT_FALSE(work_has("STRINGS.KVT"));

    // No screen file: told, and the program ends normally.
    fs::copy_file(std::string(QPT_SOURCE_DIR) + "/data/c/QPT2/M_SCR102.DSC", c + "/QPT2/M_SCR102.DSC",
                  fs::copy_options::overwrite_existing);
    // The good menu file is back in place first, so the missing screen file is the only fault
    // left.
    fs::remove(c + "/QPT2/I_SCR102.DSC");
    r = plotq("Esc Esc Esc");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_FALSE(work_has("STRINGS.KVT"));
}

// The keys from the menu's first choice through the selector (load the
// current directory, select the three drawings, leave) to the options.
const std::string kPickAll = "Enter F10 Enter Enter Enter F10 ";

// The queue's 30 characters without the line end: "C:\WORK\A1.DBF/SD" is 17 long and gets 13
// blanks. The text must not be longer than 30, or the unsigned subtraction wraps round to a huge
// count.
std::string record(const std::string& name, const std::string& tail) {
    std::string t = "C:\\WORK\\" + name + tail;
    return t + std::string(30 - t.size(), ' ');
}

// The first answer chooses between no tail and /S, the second between /S and /SD. In the last case
// two other keys stand between the two answers and are not taken for either.
TEST_F(PlotqProgram, ThreeDrawingsPerOption) {
    struct Case {
        const char* answers;
        const char* tail;
        const char* ext;
    } cases[] = {{"\"n\"", "", "PLT"}, {"\"Y\" \"N\"", "/S", "PLS"}, {"\"y\" #-72 \"x\" \"y\"", "/SD", "PLD"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tail);
        // The whole log is compared for each case, so lines from the case before must not remain;
        // the run counters go as well, so counting starts afresh.
        fs::remove(standin + "/log");
        for (const char* p : {"PAGEOUT", "PX"}) fs::remove(standin + "/count." + p);
        testutil::write_file(work + "/PLTQ.DAT", "left by the plotting system");
        auto r = plotq(kPickAll + k.answers);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::string want_out, want_log, queue;
        for (const char* d : {"A1", "B2", "C3"}) queue += record(std::string(d) + ".DBF", k.tail) + "\\r\\n";
        int i = 0;
        for (const char* d : {"A1", "B2", "C3"}) {
            want_out += "\nProcessing file " + std::to_string(++i) + " of 3\n\nPAGEOUT ran\nPX ran\n";
            // The same for all six calls: the whole queue is on the disk from the first call to
            // the last, and the planted PLTQ.DAT is still there. It goes only after the run, as
            // checked below.
            std::string tail = " cwd=" + work +
                               " files=A1.DBF,B2.DBF,C3.DBF,PLTQ.DAT,PRNLIST.DAT,STRINGS.KVT prnlist=" + queue +
                               " fds=0,1,2\n";
            // PAGEOUT is given the whole record, its trailing blanks included, as one argument. PX
            // gets only the bare output name, whose extension follows the print option.
            want_log += "PAGEOUT [" + record(std::string(d) + ".DBF", k.tail) + "] [c:\\QPT\\std.150]" + tail;
            want_log += "PX [" + std::string(d) + "." + k.ext + "] [c:\\QPT\\std.150]" + tail;
        }
        EXPECT_EQ(r.out, want_out);
        EXPECT_EQ(standin_log(), want_log);
        for (const char* f : {"PRNLIST.DAT", "SKIPLIST.DAT", "PLTQ.DAT", "STRINGS.KVT"}) EXPECT_FALSE(work_has(f)) << f;
    }
}

TEST_F(PlotqProgram, PageoutFailsOneAndStopsAtALater) {
    // 7 gives up the first drawing and waits for a key; 10 ends the run at the second, so the
    // third is never announced and PX has no turn.
    codes("PAGEOUT", "7 10");
    codes("HUB", "3");
    // The key after "Press <esc> to continue .." is any key.
    auto r = plotq(kPickAll + "\"n\" \"q\"", {"#"});
    // A run stopped by PAGEOUT still hands over to HUB, whose 3 becomes the exit code.
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(r.out,
              "\nProcessing file 1 of 3\n\nPAGEOUT ran\n"
              "\nPAGEOUT error 7 - Skipping to next file\n\nPress <esc> to continue .."
              "\nProcessing file 2 of 3\n\nPAGEOUT ran\nHUB ran\n");
    std::string log = standin_log();
    EXPECT_EQ(log.find("PX "), std::string::npos);
    // HUB finds the queue's files and the store gone.
    EXPECT_NE(log.find("HUB [util] cwd=" + work + " files=A1.DBF,B2.DBF,C3.DBF prnlist= fds=0,1,2\n"),
              std::string::npos)
        << log;
}

TEST_F(PlotqProgram, PxStopsTheRun) {
    codes("PX", "255");
    testutil::write_file(work + "/A1.PLT", "plot");
    auto r = plotq(kPickAll + "\"n\" Esc");
    // A stop by PX is told on the screen but doesn't change the exit code.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "\nProcessing file 1 of 3\n\nPAGEOUT ran\nPX ran\n");
    EXPECT_EQ(messages(), std::vector<std::string>{"Not enough memory/missing program"});
    // The message takes two rows: messages() reads the lower one, and the upper one, row 23, is
    // checked here.
    EXPECT_EQ(helptest::rtrim(shots().back().rows[23]), " Cannot execute PX program");
    EXPECT_TRUE(work_has("A1.PLT")) << "the output of a stopped PX stays";
    EXPECT_FALSE(work_has("SKIPLIST.DAT"));
}

TEST_F(PlotqProgram, PageoutOnlyAlongPathNeverRuns) {
    fs::remove(c + "/QPT/PageOut.exe");
    testutil::make_dirs(tmp / "bin");
    fs::copy_file(PLOTQ_STANDIN, tmp / "bin/PAGEOUT.exe");
    // A second decoy in the current directory, where a DOS-style search would look first.
    fs::copy_file(PLOTQ_STANDIN, work + "/PAGEOUT.EXE");
    ::chmod((tmp / "bin/PAGEOUT.exe").c_str(), 0755);
    ::chmod((work + "/PAGEOUT.EXE").c_str(), 0755);
    // The search path names both decoys' directories, "." standing for the current one, so any
    // search along it would find a PAGEOUT.
    auto r = plotq(kPickAll + "\"n\" Esc", {}, {{"PATH", tmp / "bin:.:/usr/bin:/bin"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "\nProcessing file 1 of 3\n\n");
    EXPECT_EQ(messages(), std::vector<std::string>{"Program is missing"});
    // An empty log shows that neither decoy was started; the message alone would not prove it.
    EXPECT_EQ(standin_log(), "");
}

TEST_F(PlotqProgram, TypedSetUpPathReachesBothPrograms) {
    testutil::make_dirs(c + "/SETUPS");
    testutil::write_file(c + "/SETUPS/MY.150", "mine");
    // The first run must end with 0, or PX would not be called and its argument could not be
    // checked.
    codes("PAGEOUT", "0 10");
    auto r = plotq("\"e\" Enter \"c:\\setups\\my.150\" F10 F10 Enter F10 \"n\"");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string log = standin_log();
    // Both programs get the path just as it was typed, in small letters, though the directory and
    // file on the disk are in capitals.
    EXPECT_EQ(log.substr(0, log.find(" cwd=")), "PAGEOUT [" + record("A1.DBF", "") + "] [c:\\setups\\my.150]");
    EXPECT_NE(log.find("PX [A1.PLT] [c:\\setups\\my.150]"), std::string::npos) << log;
}

TEST_F(PlotqProgram, EscStepsBackAndEmptySelection) {
    // Esc on the second question goes back to the first; N then queues the
    // names alone. Esc on the first goes back to the selector.
    codes("PAGEOUT", "10");
    // With 10 as PAGEOUT's answer the run ends at the first drawing, so the first log line is
    // enough. Its record has no tail: the earlier yes is forgotten once the question is asked
    // again.
    auto r = plotq(kPickAll + "\"y\" Esc \"n\"");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string log = standin_log();
    EXPECT_EQ(log.substr(0, log.find(" cwd=")), "PAGEOUT [" + record("A1.DBF", "") + "] [c:\\QPT\\std.150]");

    fs::remove(standin + "/log");
    // Three steps back: from the question to the selector, from there to the menu, and out.
    // Nothing is queued on the way, so no program runs.
    r = plotq(kPickAll + "Esc Esc Esc");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(standin_log(), "");

    // Nothing selected: the queue is made and deleted, pltq.dat stays.
    testutil::write_file(work + "/PLTQ.DAT", "x");
    r = plotq("Enter F10 F10 \"y\"");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The planted file goes only when a queue has been run; an empty selection doesn't get that
    // far.
    EXPECT_TRUE(work_has("PLTQ.DAT"));
    EXPECT_FALSE(work_has("PRNLIST.DAT"));
}

// A queue that cannot be written plots nothing: an error end, and no
// hand-over to the menu.
TEST_F(PlotqProgram, QueueThatCannotBeWrittenEndsWithOne) {
    struct Case {
        const char* what;
        // Puts the obstacle in the queue file's place. It runs just before the program does, since
        // the three obstacles share one name and can't stand there together.
        std::function<void()> plant;
    } cases[] = {
        {"a directory", [&] { testutil::make_dirs(work + "/PRNLIST.DAT"); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo((work + "/PRNLIST.DAT").c_str(), 0600), 0); }},
        {"a link", [&] { fs::create_symlink(tmp / "outside", work + "/PRNLIST.DAT"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove(standin + "/log");
        k.plant();
        // The # asks for HUB on purpose, to show that the error end wins over the hand-over.
        auto r = plotq(kPickAll + "\"n\" Esc", {"#"});
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_EQ(messages(), std::vector<std::string>{"Cannot write prnlist.dat"});
        EXPECT_EQ(standin_log(), "") << "nothing plotted, no HUB";
        // The link points at a file that doesn't exist; writing through it would have made that
        // file outside the drive.
        EXPECT_FALSE(testutil::file_exists(tmp / "outside"));
        EXPECT_FALSE(work_has("STRINGS.KVT"));
        // Removes the empty directory, the FIFO or the link itself, whichever was planted, so the
        // next obstacle can be made under the same name.
        fs::remove(work + "/PRNLIST.DAT");
    }
}

TEST_F(PlotqProgram, CurrentDirectoryLongerThanFiftyNine) {
    std::string deep = work;
    for (int i = 0; i < 6; ++i) deep += "/LEVEL00" + std::to_string(i);  // C:\WORK and 6 x 9: 61 characters
    testutil::make_dirs(deep);
    // The fixture's own member is changed, so plotq() starts the program in the deep directory and
    // work_has looks there too.
    work = deep;
    // Enter takes the first choice and Esc answers the message. No further key is given: after
    // this message the program ends by itself, with 0.
    auto r = plotq("Enter Esc");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(messages(), std::vector<std::string>{"Limit is 59 characters"});
    EXPECT_EQ(helptest::rtrim(shots().back().rows[23]), " Current directory too name long");
    EXPECT_FALSE(work_has("STRINGS.KVT"));
}

}  // namespace
