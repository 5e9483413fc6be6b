// The program's options and its ends, run as the built program on the
// headless backend.
#include "mpick/program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "kit/kit.h"
#include "mpick/variants.h"
#include "screenlib/messages.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"
#include "tests/mpick/harness.h"
#include "tests/screenlib/snapshot.h"

namespace {

using mpick_test::Files;
using mpick_test::snapshot;

// Each argument is searched for C, then M, then N, wherever the letters stand in it. So "/MC"
// first switches the .CFG scan on and then off again, just as "/CM" does, while "/M" "/C" leaves
// it on because the later argument has the last word.
TEST(Options, LettersInOrderCThenMThenN) {
    struct Case {
        std::vector<const char*> args;
        int scan_cfg, no_lists;
    };
    // A word counts only if it begins with / or -, which is why "C", "N" and "x/C" change nothing.
    // Other letters are passed over, as in "-abcn", and M does not touch no_lists, as "-n" "/m"
    // shows.
    const Case cases[] = {
        {{}, 0, 0},           {{"/c"}, 1, 0},       {{"/MC"}, 0, 0}, {{"/CM"}, 0, 0},   {{"/M", "/C"}, 1, 0},
        {{"/C", "/M"}, 0, 0}, {{"C"}, 0, 0},        {{"-N"}, 0, 1},  {{"/CN"}, 1, 1},   {{"-x"}, 0, 0},
        {{"-n", "/m"}, 0, 1}, {{"x/C", "N"}, 0, 0}, {{"/"}, 0, 0},   {{"-abcn"}, 1, 1},
    };
    for (const Case& c : cases) {
        // The first element stands for the program name, which is not read as an option.
        std::vector<char*> argv = {const_cast<char*>("mpick")};
        std::string shown;
        for (const char* a : c.args) {
            argv.push_back(const_cast<char*>(a));
            shown += std::string(a) + " ";
        }
        mpick::Options o = mpick::read_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(o.scan_cfg, c.scan_cfg) << shown;
        EXPECT_EQ(o.no_lists, c.no_lists) << shown;
    }
    // The result points behind the switch character. A lone "-" gives an empty string, a word
    // without a switch character gives null, and callers must tell the two apart.
    EXPECT_STREQ(mpick::option_letters("/CN"), "CN");
    EXPECT_STREQ(mpick::option_letters("-"), "");
    EXPECT_EQ(mpick::option_letters("CN"), nullptr);
}

// Runs the program on the built project and keeps a picture of the tree from before the run,
// against which the ends that must write nothing are compared.
class Program : public mpick_test::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        build_project();
        file("STRINGS.KVT", "left from an earlier run");
        // Taken last, so it holds the project and the planted store; a file added to the project
        // after this point would show up as a difference.
        before = snapshot(proj(""));
    }
    // Nothing written, and the store as the end left it: deleted, or left
    // as the set-up made it (80 empty entries).
    void expect_unchanged(bool store_left) {
        // Only the STRINGS.KVT entry of the expected picture is changed. The set-up's store is 80
        // entries of 8 bytes, hence 640 bytes of 0xFF, which also shows that the planted text was
        // replaced.
        Files expected = before;
        if (store_left)
            expected["STRINGS.KVT"] = std::string(640, '\xFF');
        else
            expected.erase("STRINGS.KVT");
        // The whole tree is compared, so a stray list file fails the test as much as a changed
        // module file.
        EXPECT_EQ(snapshot(proj("")), expected);
    }
    Files before;
};

// Each of these ends comes before the lists are written: exit code 255, one message, and the store
// deleted.
TEST_F(Program, EndsBeforeTheListsWriteNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* keys;
        const char* out;
        size_t screens;  // key reads
    };
    // The last two cases choose and then take the choice back. In MODULE mode Enter moves the
    // cursor on, so ShiftTab must return to the item before the second Enter; in JOB mode, set by
    // F1, the cursor stays and Enter can simply be repeated.
    const Case cases[] = {
        {"Esc after choices", {}, "F1 Enter Esc", "\nMPICK aborted by operator\n", 3},
        {"F10 with nothing chosen", {"/N"}, "Tab F10", "\nNo modules selected\n", 2},
        {"F10 after choosing and unchoosing", {}, "Enter ShiftTab Enter F10", "\nNo modules selected\n", 4},
        {"F10 after two choices of the job", {}, "F1 Enter Enter F10", "\nNo modules selected\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pass before deleted the store, so it is planted again to show that this run deletes
        // it too.
        file("STRINGS.KVT", "left from an earlier run");
        auto run = run_mpick(c.args, c.keys);
        EXPECT_EQ(run.result.exit_code, 255);
        EXPECT_EQ(run.result.out, c.out);
        EXPECT_EQ(snapshot::parse(run.screens).screens.size(), c.screens);
        expect_unchanged(false);
    }
}

// A directory the scan cannot enter or read is said on the message line
// before the selection screen, and the run goes on with the rest. Run as an
// ordinary user (a superuser reads every directory).
TEST_F(Program, UnreadableDirectoryIsSaidAndSkipped) {
    if (!testutil::ordinary_user_argv(run_as)) GTEST_SKIP() << "no setpriv to run as an ordinary user";
    for (auto n : {"L0/P000/M0000.MHD", "L0/P000/M000001A.DBF", "L0/P000/M0001.MHD", "L0/P001/M0002.MHD"}) file(n);
    namespace fs = std::filesystem;
    testutil::open_tree_to_others(tmp.path());
    // With no permissions the directory cannot be entered; with write and execute but no read it
    // can be entered but not listed. Both must lead to the same message.
    for (fs::perms locked : {fs::perms::none, fs::perms::owner_write | fs::perms::owner_exec}) {
        SCOPED_TRACE(static_cast<int>(locked));
        fs::permissions(proj("L0/P000"), locked);
        // The first Esc answers the message line, which stands before the selection screen. F1 and
        // Enter then choose every module found, so a module taken from P000 would appear in the
        // lists.
        auto run = run_mpick({}, "Esc F1 Enter F10");
        // Full permissions are put back before the checks, so that a failing one cannot leave the
        // directory locked for the next pass or for the clean-up.
        fs::permissions(proj("L0/P000"), fs::perms::all);
        EXPECT_EQ(run.result.exit_code, 0) << run.result.out;
        EXPECT_EQ(run.result.out, "");
        auto screens = snapshot::parse(run.screens).screens;
        ASSERT_FALSE(screens.empty());
        EXPECT_ROW(screens[0].text[24],
                   " Cannot read directory L0\\P000 ... skipping" + std::string(19, ' ') + "ESC to continue");
        const std::string dirs = testutil::read_file(proj("MPICK.LST"));
        EXPECT_NE(dirs.find("D:\\PROJ\\L0\\P001\r\n"), std::string::npos) << dirs;
        // P000 must not appear at all in the directory list, although it holds module files.
        EXPECT_EQ(dirs.find("P000"), std::string::npos) << dirs;
        EXPECT_EQ(testutil::read_file(proj("L0/P001/MSTR.LST")), testutil::crlf("M0002\n"));
    }
}

TEST_F(Program, NoModuleFoundReadsNoKey) {
    file("MHD/A/21401.MHD");
    file("CFG/A/21401.CFG");
    struct Case {
        const char* below;
        const char* option;
    };
    for (Case c : {Case{"MHD", "/c"}, Case{"CFG", "-m"}, Case{"CFG", "C"}}) {
        SCOPED_TRACE(std::string(c.below) + " " + c.option);
        file(std::string(c.below) + "/STRINGS.KVT");
        auto run = run_mpick({c.option}, "Esc", c.below);
        EXPECT_EQ(run.result.exit_code, 255);
        EXPECT_EQ(run.result.out, "\nNo modules found\n");
        // A logged screen stands for a key read, so none means that the Esc was left unread.
        EXPECT_EQ(snapshot::parse(run.screens).screens.size(), 0u);
        EXPECT_FALSE(testutil::file_exists(proj(std::string(c.below) + "/STRINGS.KVT")));
    }
}

// Checks the first screen piece by piece and then as a whole; the pieces tell more precisely what
// moved when the whole differs.
TEST_F(Program, ScreenOfTheRun) {
    auto run = run_mpick({}, "Esc");
    snapshot::Log l = snapshot::parse(run.screens);
    ASSERT_EQ(l.screens.size(), 1u);
    const snapshot::Screen& s = l.screens[0];
    EXPECT_EQ(s.text[0].substr(0, 34), "  Quillon Module Selection Utility");
    EXPECT_ROW(s.text[0], "  Quillon Module Selection Utility" + std::string(23, ' ') + "Selection by MODULE");
    EXPECT_EQ(s.text[1].substr(0, 9), "┌──");
    EXPECT_ROW(s.text[2], "│   11201" + std::string(70, ' ') + "│");
    EXPECT_ROW(s.text[4], "│   21402" + std::string(70, ' ') + "│");
    EXPECT_ROW(s.text[24], "ALT-H Help" + std::string(50, ' ') + "Page  1 of  1");
    EXPECT_EQ(s.text[24].substr(0, 10), "ALT-H Help");
    EXPECT_EQ(s.cursor_row, 2);
    EXPECT_EQ(s.cursor_col, 4);
    // The whole screen: title row, the box with the project's modules in
    // their first column, the key line.
    std::string rule;
    // 78 strokes and two corners fill the 80 columns.
    for (int i = 0; i < 78; ++i) rule += "─";
    // Border, three blanks, the name padded to 75 and the border again: 80 columns for a name of
    // any length up to 75.
    auto item = [](const std::string& name) { return "│   " + name + std::string(75 - name.size(), ' ') + "│\n"; };
    std::string whole =
        "  Quillon Module Selection Utility" + std::string(23, ' ') + "Selection by MODULE\n┌" + rule + "┐\n";
    // ABCDEFGH is cut to seven characters, the width of a column.
    for (const char* name : {"11201", "21401", "21402", "31101", "123", "21401", "41101", "ABCDEFG"})
        whole += item(name);
    // Eight names and 13 blank rows make the 21 rows inside the box.
    for (int r = 0; r < 13; ++r) whole += item("");
    whole += "└" + rule + "┘\nALT-H Help" + std::string(50, ' ') + "Page  1 of  1\n";
    EXPECT_SCREEN(screenlog::parse(run.screens).screens().at(0), whole);
    // Colours of OL-SETUP.CFG: border 42, inside 43.
    EXPECT_EQ(s.attr[1][0], kit::kit_attribute_byte(42));
    EXPECT_EQ(s.attr[2][2], kit::kit_attribute_byte(43));
    EXPECT_EQ(run.result.exit_code, 255);
    EXPECT_NE(run.result.err.find(" MPICK   -- Version 2.1.071"), std::string::npos) << run.result.err;
}

// Keys outside the screen's table beep, each for its clock ticks, unless
// OL-SETUP.CFG switches sound off.
TEST_F(Program, BeepsFollowTheSoundSetting) {
    struct Case {
        const char* settings;  // OL-SETUP.CFG in C:\QPT, or none
        int tones;
    };
    for (Case c : {Case{nullptr, 2}, Case{"SOUND = ON\n", 2}, Case{"SOUND = OFF\n", 0}, Case{"SOUND = off\n", 0}}) {
        SCOPED_TRACE(c.settings ? c.settings : "no settings file");
        testutil::make_dirs(tmp / "c/QPT");
        // Takes away the settings file of the pass before, so that the first case really runs
        // without one.
        std::remove((tmp / "c/QPT/OL-SETUP.CFG").c_str());
        if (c.settings) testutil::write_file(tmp / "c/QPT/OL-SETUP.CFG", c.settings);
        auto t0 = std::chrono::steady_clock::now();
        // "x" and F5 are both outside the key table, which gives the two tones.
        auto run = run_mpick({}, "\"x\" F5 Esc", "", {{"QPT_DRIVES", "C=" + tmp / "c" + ";D=" + tmp / "d"}});
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_EQ(run.result.exit_code, 255);
        EXPECT_EQ(snapshot::parse(run.screens).tones, c.tones);
        // Each tone lasts two to three ticks; the banner's pause ends at the waiting key.
        if (c.tones) {
            // Two tones of at least two PC timer ticks, each about 55 ms, take some 0.22 seconds,
            // so a run under 0.2 did not wait for them.
            EXPECT_GT(seconds, 0.2);
        }
        EXPECT_LT(seconds, 1.9);
    }
}

TEST_F(Program, ChoicesOnLaterPages) {
    for (int i = 0; i < 230; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P/6%04d.MHD", i);
        file(name);
    }
    // Items: the project's eight, then 230 in P: item 210 is module 60202.
    auto run = run_mpick({}, "PgDn Enter End Enter Home F10");
    // PgDn goes from item 0 to item 210, and Enter chooses 60202 there. End goes to the last item,
    // 8 + 229 = 237, where Enter chooses 60229. Home then returns to page 1, so F10 must also
    // count choices that are not on the page shown.
    EXPECT_EQ(run.result.exit_code, 0) << run.result.out;
    EXPECT_EQ(testutil::read_file(proj("P/MSTR.LST")), testutil::crlf("60202\n60229\n"));
    EXPECT_EQ(testutil::read_file(proj("MPICK.LST")), testutil::crlf("D:\\PROJ\\P\n"));
    EXPECT_EQ(testutil::read_file(proj("P/60229.LST")), mpick_test::drawing_list({}));
    snapshot::Log l = snapshot::parse(run.screens);
    // One screen for each of the six keys; index 1 is the page reached by PgDn.
    ASSERT_EQ(l.screens.size(), 6u);
    EXPECT_ROW(l.screens[1].text[24], "ALT-H Help" + std::string(50, ' ') + "Page  2 of  2");
    EXPECT_FALSE(testutil::file_exists(proj("STRINGS.KVT")));
}

// The Enter and F10 after CtrlC must have no effect. Unlike the other ends, this one leaves the
// store as the set-up made it.
TEST_F(Program, ControlCEndsThroughTheTrap) {
    auto run = run_mpick({}, "Enter CtrlC Enter F10");
    EXPECT_EQ(run.result.exit_code, 255);
    EXPECT_EQ(run.result.out, "Control-C encountered - program aborted\n");
    expect_unchanged(true);
}

// A start directory longer than the 64 characters a found module's
// directory holds is kept whole; the scan ends on the first module file
// found there.
TEST_F(Program, LongStartDirectory) {
    // "D:\PROJ" and seven levels of 9 make 70 characters, six more than the field holds.
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG";
    // The EMPTY directory creates the long path without a module in it, so the first run shows
    // that the length alone does no harm.
    testutil::make_dirs(proj(deep + "/EMPTY"));
    auto run = run_mpick({}, "Esc", deep);
    EXPECT_EQ(run.result.exit_code, 255);
    EXPECT_EQ(run.result.out, "\nNo modules found\n");

    file(deep + "/21401.MHD");
    run = run_mpick({}, "Esc", deep);
    EXPECT_EQ(run.result.exit_code, 255);
    EXPECT_EQ(run.result.out,
              "\nInternal Error - Memory Allocation Problem in the \"MAKE_ALLMOD_LIST\" routine.\n"
              "Please report this problem\n");
}

// A fatal library message after the set-up: Esc, the library's shutdown
// deletes the store in the start directory, exit code 1.
TEST_F(Program, FatalMessageAfterTheSetUp) {
    start();
    kit::kit_test_start("\"x\" Esc");
    // The library's state is shared by the whole process: it is reset here and again at the end,
    // so that nothing of this set-up reaches another test.
    scr::reset_library();
    mpick::use_library_variants();
    mpick::scr_lib_init("C:\\QPT2");
    // Moves away from the start directory, so the checks below can show that the shutdown deletes
    // the store where the program started and goes back there.
    ASSERT_EQ(dos::change_dir("D:\\PROJ\\A"), 0);
    auto r = mpick_test::capture([] { scr::msg_continue("out of memory", scr::MSG_FATAL); });
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(testutil::file_exists(proj("STRINGS.KVT")));
    EXPECT_EQ(dos::get_cwd(), kStart);
    scr::reset_library();
}

}  // namespace
