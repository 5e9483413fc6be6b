/*
 * Drives the message calls with scripted keys and a recorded screen. A test hands start() its
 * keys, calls the library and then reads log(), where each key read has left one screen, and the
 * tone count; bottom_row() gives what stands on row 24 afterwards. The library keeps its message
 * windows and options in shared state, so start() resets it first and a test changes that state
 * only after start(). One key script may serve several calls in turn, and the log goes on growing
 * across them.
 */
#include "screenlib/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/program_exit.h"
#include "dos/drives.h"
#include "kit/kit.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"
#include "snapshot.h"
#include "tests/support/testutil.h"

namespace {

using snapshot::attrs;
using V = std::vector<int>;

constexpr int MSG = 0x0E;  // attribute byte of code 45 by default
constexpr int CMD = 0x04;  // code 44

class MessageLine : public ::testing::Test {
protected:
    void start(const std::string& keys) {
        kit::kit_test_start(keys);
        scr::reset_library();
    }
    snapshot::Log log() { return snapshot::parse(kit::kit_test_log()); }
    std::string bottom_row() { return kit::kit_screen_row_text(24); }
    // Something on the bottom row that a message must put back.
    void paint_bottom(const char* text) { kit::kit_window_write_at(kit::kit_whole_screen(), 24, 0, text); }
};

TEST_F(MessageLine, WaitsForEscBeepingAtOtherKeys) {
    start("\"x\" Enter Esc");
    paint_bottom("UNDER THE MESSAGE");
    scr::msg_continue("A\nB", scr::MSG_WAIT);
    snapshot::Log l = log();
    ASSERT_EQ(l.screens.size(), 3u);
    // One tone when the message appears and one for each refused key, x and Enter; Esc adds none.
    EXPECT_EQ(l.tones, 3);
    const snapshot::Screen& s = l.screens[0];
    // The message window covers columns 1 to 78, so the U in column 0 stays visible. The line feed
    // in the text is shown as a blank.
    EXPECT_EQ(s.at(24, 0, 80), "U" + std::string("A B") + std::string(58, ' ') + "ESC to continue  " + " ");
    EXPECT_EQ(attrs(s, 24, 1, 3), (V{MSG, MSG, MSG}));
    // ESC stands at column 62 (1 + 3 + 58) in the command colour. The prompt's 15 characters end
    // at column 76, which puts the cursor at 77.
    EXPECT_EQ(attrs(s, 24, 62, 3), (V{CMD, CMD, CMD}));
    EXPECT_EQ(attrs(s, 24, 66, 11), V(11, MSG));
    EXPECT_EQ(s.cursor_row, 24);
    EXPECT_EQ(s.cursor_col, 77);
    // Dismissed: what it covered is back, the cursor on the last row.
    EXPECT_EQ(bottom_row().substr(0, 17), "UNDER THE MESSAGE");
    int row, col;
    kit::kit_screen_cursor_get(row, col);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 0);
}

// The text field is 61 columns wide, but only 50 of them are filled, so at least 11 blanks stand
// before the prompt. A null text leaves the field blank, and the kinds 0 and 7 both wait for Esc.
TEST_F(MessageLine, LongMessageIsCutAtFifty) {
    start("Esc Esc");
    const std::string text(55, 'M');
    scr::msg_continue(text.c_str(), 0);  // kind 0 acts as 1
    scr::msg_continue(nullptr, 7);
    snapshot::Log l = log();
    ASSERT_EQ(l.screens.size(), 2u);
    EXPECT_EQ(l.screens[0].at(24, 1, 78), std::string(50, 'M') + std::string(11, ' ') + "ESC to continue  ");
    EXPECT_EQ(l.screens[1].at(24, 1, 78), std::string(61, ' ') + "ESC to continue  ");
}

TEST_F(MessageLine, StatusReturnsWhenMessageIsDismissed) {
    start("Esc");
    scr::show_status("Reading files...");
    EXPECT_EQ(bottom_row().substr(1, 16), "Reading files...");
    EXPECT_EQ(kit::kit_screen_attr(24, 1), MSG);
    // The message lies over the status line and saves what it covers, so the status comes back
    // without another show_status().
    scr::msg_continue("Disk full", scr::MSG_WAIT);
    EXPECT_EQ(log().screens[0].at(24, 1, 9), "Disk full");
    EXPECT_EQ(bottom_row().substr(1, 16), "Reading files...");
    // A second status replaces the first without a hide in between. It is cut at 70 characters,
    // and the rest of the row is blanked.
    scr::show_status(std::string(75, 'S').c_str());
    EXPECT_EQ(bottom_row().substr(1, 79), std::string(70, 'S') + std::string(9, ' '));
    scr::hide_status();
    EXPECT_EQ(bottom_row(), std::string(80, ' '));
    scr::hide_status();  // not shown: nothing happens
}

TEST_F(MessageLine, ShowFailureRetriesWithoutSavingUnder) {
    start("Esc Esc");
    paint_bottom("KEEP");  // column 0 lies outside the message window
    // Makes just the next show fail. The library then clears the save-under option and shows the
    // window again, so the message still appears but nothing can be put back afterwards.
    kit::kit_test_fail_shows(1);
    scr::msg_continue("once", scr::MSG_WAIT);
    EXPECT_EQ(log().screens.size(), 1u);
    EXPECT_EQ(bottom_row().substr(0, 4), "K   ") << "no copy was kept: the area is blanked";
    EXPECT_EQ(scr::message_state().message.options & kit::KIT_WOPT_SAVE_UNDER, 0u);

    // The save-under option stays off for the rest of the run.
    paint_bottom("KEEP");
    // No failure is set up this time: the text under the message is lost only because the option
    // is still off in the shared state.
    scr::msg_continue("twice", scr::MSG_WAIT);
    EXPECT_EQ(log().screens[1].at(24, 1, 5), "twice");
    EXPECT_EQ(bottom_row().substr(0, 4), "K   ");
}

// The older form: a window that cannot be shown means no message, no tone
// and no key, but the window is still taken down and the cursor put at the
// start of the bottom row.
TEST_F(MessageLine, OlderFormShowsNothingWhenTheWindowCannotBeShown) {
    start("Esc");
    scr::message_state().older_form = true;
    paint_bottom("KEEP");
    kit::kit_screen_cursor_move(3, 7);
    kit::kit_test_fail_shows(1);
    scr::msg_continue("lost", scr::MSG_WAIT);
    EXPECT_EQ(log().screens.size(), 0u);
    EXPECT_EQ(log().tones, 0);
    // The unread Esc stays in the queue and dismisses the second message below.
    EXPECT_TRUE(kit::kit_key_waiting()) << "no key was read";
    EXPECT_EQ(bottom_row().substr(0, 4), "KEEP");
    // Unlike the retrying form, this one leaves the option on, which is why the second message can
    // restore KEEP.
    EXPECT_NE(scr::message_state().message.options & kit::KIT_WOPT_SAVE_UNDER, 0u);
    int row, col;
    kit::kit_screen_cursor_get(row, col);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 0);
    // The whole-screen window keeps a cursor of its own, which must move along with the screen's.
    EXPECT_EQ(kit::kit_whole_screen().cursor_row, 24);

    // Shown, it waits for Esc as before and puts back what it covered.
    scr::msg_continue("shown", scr::MSG_WAIT);
    ASSERT_EQ(log().screens.size(), 1u);
    EXPECT_EQ(log().screens[0].at(24, 1, 5), "shown");
    EXPECT_EQ(bottom_row().substr(0, 4), "KEEP");
}

// Counts the calls of the routine below, whose lambda captures nothing and so needs a variable
// outside the test.
int g_beeps = 0;

TEST_F(MessageLine, BeepRoutineReplacesTheKitTone) {
    start("\"x\" \"y\" Esc");
    g_beeps = 0;
    scr::message_state().beep_routine = [] { ++g_beeps; };
    scr::msg_continue("A", scr::MSG_WAIT);
    // One call when the message is shown, then one each for x and y.
    EXPECT_EQ(g_beeps, 3);
    EXPECT_EQ(log().tones, 0);
}

class FatalMessage : public MessageLine {};

// The end of the program arrives as a ProgramExit exception, which lets the test look at what was
// done before it: the return to the start directory and the removal of STRINGS.KVT there.
TEST_F(FatalMessage, ShutsDownAndEndsWithOne) {
    testutil::TempDir tmp;
    testutil::make_dirs(tmp / "START");
    testutil::make_dirs(tmp / "OTHER");
    testutil::write_file(tmp / "START/STRINGS.KVT", "store");
    dos::init_drives("C=" + tmp.path(), tmp / "START");
    start("\"q\" Esc");
    // Records C:\START as the directory to return to, so it must run before the change to OTHER.
    // That change is what makes the return visible.
    scr::init_start_dir();
    ASSERT_EQ(dos::change_dir("C:\\OTHER"), 0);
    try {
        scr::msg_continue("out of memory", scr::MSG_FATAL);
        FAIL() << "a fatal message returned";
    } catch (const qpt::ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    // q is refused and Esc accepted, so a fatal message waits for Esc like any other before the
    // program ends.
    EXPECT_EQ(log().screens.size(), 2u);
    EXPECT_EQ(dos::get_cwd(), "C:\\START");
    EXPECT_FALSE(testutil::file_exists(tmp / "START/STRINGS.KVT"));
}

// init_start_dir() is left out here. With no start directory recorded, the fatal exit must neither
// change directory nor delete a STRINGS.KVT that happens to lie in the current one.
TEST_F(FatalMessage, BeforeSetUpStaysInPlace) {
    testutil::TempDir tmp;
    testutil::make_dirs(tmp / "HERE");
    testutil::write_file(tmp / "HERE/STRINGS.KVT", "someone else's");
    dos::init_drives("C=" + tmp.path(), tmp / "HERE");
    start("Esc");
    EXPECT_THROW(scr::msg_continue("early", scr::MSG_FATAL), qpt::ProgramExit);
    EXPECT_EQ(dos::get_cwd(), "C:\\HERE");
    EXPECT_TRUE(testutil::file_exists(tmp / "HERE/STRINGS.KVT"));
}

TEST_F(MessageLine, YesNoIgnoresOtherKeys) {
    // The first question reads up to n, ignoring even Esc, and leaves Y for the second. Both
    // letters count in either case.
    start("Esc Enter \"x\" #-68 \"n\" \"Y\"");
    EXPECT_EQ(scr::ask_yes_no("Delete the file?"), 0);
    snapshot::Log l = log();
    ASSERT_EQ(l.screens.size(), 5u);
    EXPECT_EQ(l.tones, 1) << "one beep when shown, none for ignored keys";
    EXPECT_EQ(l.screens[0].at(24, 1, 23), "Delete the file? (Y/N) ");
    EXPECT_EQ(l.screens[0].attr[24][1], MSG);
    EXPECT_EQ(bottom_row(), std::string(80, ' '));
    EXPECT_EQ(scr::ask_yes_no(std::string(65, 'Q').c_str()), 1);
    // Index 5 is the sixth screen, the first one of the second question. The text is cut at 60 so
    // that the 7 characters of the answer hint still fit in the 79 columns.
    EXPECT_EQ(log().screens[5].at(24, 1, 79), std::string(60, 'Q') + " (Y/N) " + std::string(12, ' '));
}

TEST_F(MessageLine, SelectShowsLettersAndTakesEitherCase) {
    start("\"x\" #-72 \"s\" \"Q\" Esc");
    // Must be a writable array: select_msg() turns the letters into upper case in place, then puts
    // one into each %c of the text.
    char choices[] = "psq";
    EXPECT_EQ(scr::select_msg("%c)rint, %c)ave or %c)uit", choices, 1), 'S');
    EXPECT_STREQ(choices, "PSQ");
    snapshot::Log l = log();
    ASSERT_EQ(l.screens.size(), 3u);
    // Only showing the message sounds a tone; x and the special key are passed over silently.
    EXPECT_EQ(l.tones, 1);
    const snapshot::Screen& s = l.screens[0];
    EXPECT_EQ(s.at(24, 1, 25), "P)rint, S)ave or Q)uit   ");
    // Only the letters put in for the marks get the command colour, here at columns 1, 9 and 18.
    EXPECT_EQ(attrs(s, 24, 1, 3), (V{CMD, MSG, MSG}));
    EXPECT_EQ(attrs(s, 24, 9, 2), (V{CMD, MSG}));
    EXPECT_EQ(attrs(s, 24, 18, 2), (V{CMD, MSG}));
    EXPECT_EQ(scr::select_msg("%c)rint, %c)ave or %c)uit", choices, 1), 'Q');
    // With 1 as the last argument Esc ends the choice and returns its code, 27.
    EXPECT_EQ(scr::select_msg("%c)rint, %c)ave or %c)uit", choices, 1), 27);
    int row, col;
    kit::kit_screen_cursor_get(row, col);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 0);
}

TEST_F(MessageLine, SelectWithoutEscapeAndExtraLetters) {
    start("Esc \"z\"");
    char choices[] = "yz";  // z is valid though no mark shows it
    // With 0 as the last argument Esc is ignored, so the log holds two screens.
    EXPECT_EQ(scr::select_msg("Go on? %c", choices, 0), 'Z');
    EXPECT_EQ(log().screens.size(), 2u);
}

TEST_F(MessageLine, SelectWithTooFewChoicesIsFatal) {
    start("Esc");
    char choices[] = "a";
    // Two marks but one letter: the error goes out as a fatal message, which takes the scripted
    // Esc and then throws.
    EXPECT_THROW(scr::select_msg("%c or %c", choices, 1), qpt::ProgramExit);
    snapshot::Log l = log();
    ASSERT_EQ(l.screens.size(), 1u);
    EXPECT_EQ(l.screens[0].at(24, 1, 50), "ERROR select_msg(): Not enough choices for message");
}

TEST_F(MessageLine, SelectCannotBeShown) {
    start("");
    char choices[] = "ab";
    kit::kit_test_fail_shows(1);
    // With no window there is nothing to wait for: the call returns 27 at once, even though Esc
    // was not allowed and no key is scripted. The letters are already in upper case by then.
    EXPECT_EQ(scr::select_msg("%c/%c", choices, 0), 27);
    EXPECT_STREQ(choices, "AB");
}

TEST(JustifyText, FieldPlacement) {
    struct Case {
        int width;
        const char* text;
        int result;
        const char* buffer;  // afterwards, from "......."
    };
    // A positive width sets the text to the right, a negative one to the left. Text longer than
    // the field fills it with asterisks and gives -1. Width 0 gives -1 and writes nothing, while
    // an empty text gives 0 and leaves the field as it was.
    const Case cases[] = {
        {5, "ab", 0, "...ab.."}, {-5, "ab", 0, "ab....."}, {1, "ab", -1, "*......"},   {0, "ab", -1, "......."},
        {5, "", 0, "......."},   {3, "abc", 0, "abc...."}, {-2, "abc", -1, "**....."},
    };
    for (const Case& c : cases) {
        char buf[] = ".......";
        EXPECT_EQ(scr::justify_text(buf, 0, c.width, c.text), c.result) << c.width << c.text;
        EXPECT_STREQ(buf, c.buffer) << c.width << c.text;
    }
    char buf[] = ".......";
    // The field starts at offset 2 and is 3 wide, so x lands at 2 + 3 - 1 = 4. Nothing outside the
    // field changes, and no terminator is added.
    EXPECT_EQ(scr::justify_text(buf, 2, 3, "x"), 0);
    EXPECT_STREQ(buf, "....x..");
    EXPECT_EQ(scr::justify_text(buf, 0, 3, nullptr), 0);

    // Left uninitialised, so the string comparison holds only if the call writes a terminator
    // after the 5 blanks.
    char blanks[8];
    EXPECT_EQ(scr::fill_with_blanks(blanks, 5), 0);
    EXPECT_STREQ(blanks, "     ");
}

}  // namespace
