/*
 * Runs scr::show_text_file on the headless kit with a script of keys and checks the screens logged
 * while it waited for them. A test writes a text file to the temporary drive, starts the kit,
 * calls the viewer and parses the log into one shot per key read. So shots[0] is the first
 * display, and shots[i] shows what the i-th key did. Rows are compared as decoded characters,
 * which makes an index into a row a screen column. The last test checks the scroll thumb's
 * arithmetic without a screen.
 */
#include "screenlib/viewer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "common/settings.h"
#include "dos/drives.h"
#include "kit/codepage.h"
#include "kit/kit.h"
#include "screenlib/help.h"
#include "screenlib/keyroutines.h"
#include "screenlib/messages.h"
#include "screenlib/state.h"
#include "tests/screenlib/help_fixture.h"
#include "tests/screenlib/snapshot.h"
#include "tests/support/testutil.h"

namespace {

using snapshot::Screen;

// A row of a snapshot as its 80 characters.
std::u32string cells(const Screen& s, int row) {
    // One element per code point, so an index counts columns; in the UTF-8 text a box-drawing
    // character takes three bytes.
    std::u32string out;
    const std::string& t = s.text.at(static_cast<size_t>(row));
    for (size_t i = 0; i < t.size();) {
        char32_t ch = 0;
        int n = kit::decode_utf8(t, i, ch);
        // A sequence that does not decode ends the row early; with n at 0 the index would not
        // advance and the loop would not end.
        if (n <= 0) break;
        out += ch;
        i += static_cast<size_t>(n);
    }
    return out;
}

// Code page 437 bytes as the characters the screen shows.
std::u32string cp(const std::string& bytes) {
    std::u32string out;
    // Read as unsigned char, so bytes from 0x80 up do not turn negative where char is signed.
    for (unsigned char b : bytes) out += kit::cp_to_unicode(b, 437);
    return out;
}

std::string numbered(int n, const char* end = "\r\n") {
    std::string out;
    char buf[32];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(buf, sizeof buf, "line %03d", i);
        out += buf;
        out += end;
    }
    return out;
}

constexpr char32_t SHADE = 0x2592;

// The help test's fresh kit, drive C and help directory C:\HLP.
class ViewerTest : public helptest::HelpTest {
protected:
    // The environment belongs to the whole process, so the variables are removed first and the
    // settings reloaded after that; otherwise a later test would run with this test's shell or
    // printer.
    void TearDown() override {
        HelpTest::TearDown();
        for (const char* v : {"QPT_SHELL", "QPT_PRINTER"}) ::unsetenv(v);
        qpt::reload_settings();
    }

    // Shows the file's bytes with the keys; the result and the screens.
    int view(const std::string& bytes, const std::string& keys, int bars = scr::VIEWER_VERTICAL_BAR,
             const char* title = "T") {
        // tmp is drive C, so this is the file the viewer opens as C:\V.TXT. Each call overwrites
        // it and replaces shots; a test that needs earlier screens must copy them first.
        testutil::write_file(tmp / "V.TXT", bytes);
        kit::kit_test_start(keys);
        int r = scr::show_text_file("C:\\V.TXT", title, bars);
        shots = snapshot::parse(kit::kit_test_log()).screens;
        return r;
    }
    // The reload must follow setenv, so that the settings are read again with the new value in
    // place.
    void set_env(const char* name, const std::string& value) {
        ::setenv(name, value.c_str(), 1);
        qpt::reload_settings();
    }
    std::vector<Screen> shots;
};

// Rows 2 to 22 hold 21 lines, more than the 10 in the file, so Down and PgDn must leave all three
// screens alike, the cursor included. Without a bar the frame starts at column 1 and the text at
// column 2.
TEST_F(ViewerTest, ShortFileHasNoBarAndDoesNotScroll) {
    ASSERT_EQ(view(numbered(10), "Down PgDn Esc"), kit::KEY_ESC);
    ASSERT_EQ(shots.size(), 3u);
    for (const Screen& s : shots) {
        // The literal is split because a hex escape takes in every hex digit after it: "\xDA10"
        // would be read as one escape, not as a corner followed by "10".
        EXPECT_EQ(cells(s, 1).substr(0, 11), cp(" \xDA"
                                                "10 Lines\xC4"));
        EXPECT_EQ(cells(s, 1).substr(68, 12), cp("\xC4"
                                                 "9 Columns\xBF "));  // the CR counts
        EXPECT_EQ(cells(s, 1).substr(38, 3), cp("\xC4T\xC4"));        // the title centred
        EXPECT_EQ(cells(s, 2).substr(0, 11), cp(" \xB3line 001 "));
        EXPECT_EQ(cells(s, 11).substr(0, 11), cp(" \xB3line 010 "));
        EXPECT_EQ(cells(s, 23).substr(0, 3), cp(" \xC0\xC4"));
        EXPECT_EQ(cells(s, 23)[78], U'\u2518');
        EXPECT_EQ(cells(s, 24), cp(std::string(80, ' ')));  // the status text is gone
        EXPECT_EQ(s.attr[1][1], 0x01);
        EXPECT_EQ(s.attr[2][2], 0x03);
        EXPECT_EQ(s.cursor_row, 2);
        EXPECT_EQ(s.cursor_col, 2);
    }
}

TEST_F(ViewerTest, VerticalBarGeometryAndPaging) {
    ASSERT_EQ(view(numbered(100), "PgDn End PgUp Home Esc"), kit::KEY_ESC);
    ASSERT_EQ(shots.size(), 5u);
    const Screen& first = shots[0];
    // The frame in columns 0 to 3 shares its right border with the window.
    EXPECT_EQ(cells(first, 1).substr(0, 14), cp("\xDA\xC4\xC4\xDA"
                                                "100 Lines\xC4"));
    EXPECT_EQ(cells(first, 23).substr(0, 5), cp("\xC0\xC4\xC4\xC0\xC4"));
    EXPECT_EQ(cells(first, 2).substr(0, 13), cp("\xB3\xB1\xB1\xB3line 001 "));
    EXPECT_EQ(first.attr[2][1], 0x20);
    EXPECT_EQ(first.attr[1][0], 0x01);
    EXPECT_EQ(cells(first, 1).substr(68, 12), cp("\xC4"
                                                 "9 Columns\xBF "));
    // One character per track row, '#' where the row shows the shade, so a single string pins both
    // the thumb's start and its length.
    auto thumb_rows = [](const Screen& s) {
        std::string rows;
        for (int r = 2; r <= 22; ++r)
            rows += s.text[static_cast<size_t>(r)].find("\u2592") != std::string::npos ? '#' : '.';
        return rows;
    };
    // 100 lines, 21 visible on a track of 21: a thumb of 5 rows.
    EXPECT_EQ(thumb_rows(shots[0]), "#####................");
    EXPECT_EQ(cells(shots[1], 2).substr(4, 8), cp("line 021"));  // PgDn: V - 1 = 20 further
    EXPECT_EQ(thumb_rows(shots[1]), "...#####.............");
    EXPECT_EQ(cells(shots[2], 2).substr(4, 8), cp("line 080"));  // End: the last 21 lines
    EXPECT_EQ(cells(shots[2], 22).substr(4, 8), cp("line 100"));
    EXPECT_EQ(thumb_rows(shots[2]), "................#####");
    EXPECT_EQ(cells(shots[3], 2).substr(4, 8), cp("line 060"));  // PgUp from the end
    EXPECT_EQ(cells(shots[4], 2).substr(4, 8), cp("line 001"));
    EXPECT_EQ(thumb_rows(shots[4]), "#####................");
}

TEST_F(ViewerTest, Refusals) {
    // The 16383-line text swaps its first line feed for an x and a line feed. The count stays
    // 16383, but one line now has a character, so the text is not refused with -1 for having only
    // empty lines.
    struct Case {
        const char* what;
        std::string bytes;
        int want;
    } cases[] = {
        {"one line without a line feed counts as none", "only text", -1},
        {"empty file", "", -1},
        {"only empty lines", "\n\n\n", -1},
        {"16383 lines", std::string(16383, '\n').replace(0, 1, "x\n"), scr::VIEWER_NO_MEMORY},
        {"a line feed after a Ctrl-Z: fewer rows than counted", "a\r\nb\x1a\r\nc\r\n", -1},
    };
    for (const Case& c : cases) {
        // The key script is empty: a refusal has to return before any key is read, and the lack of
        // shots proves it.
        EXPECT_EQ(view(c.bytes, ""), c.want) << c.what;
        EXPECT_TRUE(shots.empty()) << c.what;  // nothing waited for a key
        EXPECT_FALSE(scr::message_state().status.shown) << c.what;
    }
    kit::kit_test_start("");
    EXPECT_EQ(scr::show_text_file("C:\\MISSING.TXT", "T", 2), -1);
    EXPECT_FALSE(scr::message_state().status.shown);
    // 16382 lines are shown.
    std::string most;
    for (int i = 0; i < 16382; ++i) most += "x\n";
    // F10 ends the viewer as Esc does, and the result tells which of the two keys it was.
    EXPECT_EQ(view(most, "F10"), kit::KEY_F10);
    EXPECT_EQ(cells(shots.at(0), 1).substr(4, 12), cp("16382 Lines\xC4"));
}

TEST_F(ViewerTest, TitleIsCutClearOfTheCounts) {
    const std::string title(120, 'W');
    ASSERT_EQ(view(numbered(100), "Esc", scr::VIEWER_VERTICAL_BAR, title.c_str()), kit::KEY_ESC);
    // Window of 76 columns, longer count "100 Lines" (9): 76 - 2 * 11 = 54.
    std::u32string top = cells(shots.at(0), 1);
    EXPECT_EQ(top.substr(3, 11), cp("\xDA"
                                    "100 Lines\xC4"));
    // The title begins after the corner, the 9 characters of "100 Lines" and one line character,
    // at column 14. Its 54 characters end at column 67, which leaves column 68 free before "9
    // Columns".
    EXPECT_EQ(top.find(U'W'), 3u + 11u);
    EXPECT_EQ(top.rfind(U'W'), 3u + 11u + 53u);
    EXPECT_EQ(top.substr(69, 11), cp("9 Columns\xBF "));
}

TEST_F(ViewerTest, BothBarsAndTheSidewaysKeys) {
    // 30 lines of 200 columns (the CR counts): the window at row 2, column 3.
    std::string text;
    // Each line has a digit at every tenth column and dots between: column 130 holds '3', column
    // 131 a dot. The first visible character therefore hints at how far the text is shifted.
    for (int i = 0; i < 30; ++i) {
        std::string line(199, '.');
        for (int c = 0; c < 199; c += 10) line[static_cast<size_t>(c)] = static_cast<char>('0' + c / 10 % 10);
        text += line + "\r\n";
    }
    ASSERT_EQ(view(text, "Right F2 F2 F1 F4 F3 End Home Esc", scr::VIEWER_HORIZONTAL_BAR | scr::VIEWER_VERTICAL_BAR),
              kit::KEY_ESC);
    ASSERT_EQ(shots.size(), 9u);
    // Horizontal frame rows 0 to 2 from column 3, vertical frame from row 2.
    const Screen& s = shots[0];
    EXPECT_EQ(cells(s, 0).substr(0, 5), cp("   \xDA\xC4"));
    EXPECT_EQ(cells(s, 2).substr(0, 5), cp("\xDA\xC4\xC4\xDA"
                                           "3"));  // the window's top border
    EXPECT_EQ(cells(s, 3).substr(3, 3), cp("\xB3"
                                           "0."));
    // 74 visible of 200 on a track of 74: a thumb of 28 + 1 cells from its start.
    auto thumb = [](const Screen& sh) {
        std::u32string row = cells(sh, 1);
        size_t a = row.find(SHADE), b = row.rfind(SHADE);
        return a == std::u32string::npos ? std::make_pair(-1, -1) : std::make_pair(int(a) - 4, int(b - a + 1));
    };
    EXPECT_EQ(thumb(shots[0]), std::make_pair(0, 28));
    const int step = (74 - 1) / 3;  // 24
    const int last_left = 200 - 74;
    // The left column after each key: Right moves by 1, F2 by 24 to the right, F1 by 24 back, F4
    // to the last 74 columns and F3 to column 0. End, Home and the start leave it at 0.
    struct Want {
        int left;
    } lefts[] = {{0}, {1}, {1 + step}, {1 + 2 * step}, {1 + step}, {last_left}, {0}, {0}, {0}};
    for (size_t i = 0; i < shots.size(); ++i) {
        const int left = lefts[i].left;
        // Of these left columns only 0 is a multiple of ten; 1, 25, 49 and 126 all show a dot. The
        // check of the thumb's start below is what helps to tell them apart.
        char want = left % 10 == 0 ? static_cast<char>('0' + left / 10 % 10) : '.';
        EXPECT_EQ(cells(shots[i], 3)[4], static_cast<char32_t>(want)) << i;
        // Compares the drawn thumb with thumb_place's own answer; whether that answer is right is
        // tested in ThumbPlace.
        scr::ThumbPlace p = scr::thumb_place(left, 74, 200, 74);
        EXPECT_EQ(thumb(shots[i]).first, p.start) << i;
    }
    // End and Home move the vertical thumb too (track rows 3 to 22).
    EXPECT_EQ(cells(shots[6], 3)[1], SHADE);
    // shots[7] follows End and shots[8] follows Home. Looking at both ends of the track shows that
    // the old thumb is erased as well as the new one drawn.
    EXPECT_EQ(cells(shots[7], 3)[1], U' ');
    EXPECT_EQ(cells(shots[7], 22)[1], SHADE);
    EXPECT_EQ(cells(shots[8], 3)[1], SHADE);
    EXPECT_EQ(cells(shots[8], 22)[1], U' ');
}

TEST_F(ViewerTest, EveryByteIsACodePageCharacter) {
    std::string all(1, '\0');
    for (int b = 1; b < 256; ++b)
        if (b != '\n' && b != '\r' && b != '\t' && b != 0x1a) all += static_cast<char>(b);
    // Of 256 byte values, line feed, CR, tab and 0x1A are left out since the viewer does not show
    // them as plain characters. That leaves 252, or four lines of 63, which fit the window without
    // moving sideways.
    ASSERT_EQ(all.size(), 4u * 63u);
    // The length 10 is given because the text contains a NUL, where a plain C string would end. An
    // ANSI terminal clears its screen on ESC [2J; here the four characters must appear as text.
    std::string text = std::string("a\0b\x1b[2Jc\r\n", 10);
    for (int i = 0; i < 4; ++i) text += all.substr(63u * i, 63) + "\n";
    ASSERT_EQ(view(text, "Esc", 0), kit::KEY_ESC);
    const Screen& s = shots.at(0);
    EXPECT_EQ(cells(s, 2).substr(2, 8), cp("a b\x1b[2Jc"));  // NUL a blank, ESC its arrow
    EXPECT_EQ(cells(s, 2)[5], U'\u2190');
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cells(s, 3 + i).substr(2, 63), cp(all.substr(63u * i, 63))) << i;

    // CR LF and LF show the same rows; the CR is one column more.
    ASSERT_EQ(view("a\tb\ncd\n", "Esc", 0), kit::KEY_ESC);
    // Copied because the next view() replaces shots.
    std::vector<Screen> lf = shots;
    ASSERT_EQ(view("a\tb\r\ncd\r\n", "Esc", 0), kit::KEY_ESC);
    // Starts at row 2, below the top border, whose column counts differ by the CR.
    for (int r = 2; r < 24; ++r) EXPECT_EQ(cells(shots[0], r), cells(lf[0], r)) << r;
    EXPECT_EQ(cells(lf[0], 2).substr(2, 10), cp("a       b "));  // the tab to column 8
    EXPECT_EQ(cells(lf[0], 1).substr(67, 12), cp("\xC4"
                                                 "10 Columns\xBF"));  // the tab counted to 9, plus b
    EXPECT_EQ(cells(shots[0], 1).substr(67, 12), cp("\xC4"
                                                    "11 Columns\xBF"));
}

TEST_F(ViewerTest, LineWiderThanTheKitIsCut) {
    std::string wide(40000, 'x');
    // Index 32766 is the 32767th character and the last one kept; the Z after it is the first one
    // cut, so the E next to the border proves the exact limit.
    wide[32766] = 'E';
    wide[32767] = 'Z';
    ASSERT_EQ(view("short\r\n" + wide + "\r\n", "F4 Esc", scr::VIEWER_HORIZONTAL_BAR), kit::KEY_ESC);
    EXPECT_EQ(cells(shots.at(0), 2).substr(64, 15), cp("\xC4"
                                                       "32767 Columns\xBF"));
    // F4: the last 76 columns of the cut line, ending with its last kept character.
    EXPECT_EQ(cells(shots.at(1), 4).substr(73, 6), cp("xxxxE\xB3"));
}

TEST_F(ViewerTest, HelpShellAndPrinter) {
    help_file("DISPFILE.HLP", "Viewer help\r\n");
    testutil::write_file(tmp / "shell", "#!/bin/sh\nexit 0\n");
    ::chmod((tmp / "shell").c_str(), 0755);
    set_env("QPT_SHELL", tmp / "shell");
    set_env("QPT_PRINTER", tmp / "out.prn");
    // Six keys give six shots: the viewer, the help window, the viewer after the help, after the
    // shell and after each print. The first Esc only closes the help.
    ASSERT_EQ(view(numbered(3), "AltH Esc AltX AltP AltP Esc"), kit::KEY_ESC);
    ASSERT_EQ(shots.size(), 6u);
    EXPECT_EQ(cells(shots[1], 14).substr(0, 12), cp("\xBAViewer help"));  // the bottom help window
    EXPECT_EQ(cells(shots[2], 2).substr(2, 8), cp("line 001"));           // back after the help
    EXPECT_NE(kit::kit_test_log().find("== shell " + tmp / "shell" + " =="), std::string::npos);
    EXPECT_EQ(cells(shots[3], 2).substr(2, 8), cp("line 001"));  // back after the shell
    EXPECT_EQ(shots[3].cursor_row, 2);

    // Two prints appended; the title is the file name; the date is the time of day.
    std::string out = testutil::read_file(tmp / "out.prn");
    // The path's 8 characters are padded to 54, and the 16 question marks stand for the date and
    // time, which change with each run.
    std::string page =
        "\n\nC:\\V.TXT" + std::string(54 - 8, ' ') + std::string(16, '?') + "  PAGE   1\r\n\n\n" + numbered(3) + "\f\r";
    // Checked before the loop: two full pages are needed for i % page.size() to line up the second
    // print with the same expected page.
    ASSERT_EQ(out.size(), 2 * page.size());
    for (size_t i = 0; i < out.size(); ++i) {
        size_t at = i % page.size();
        if (page[at] == '?') continue;
        ASSERT_EQ(out[i], page[at]) << i;
    }
    EXPECT_FALSE(scr::message_state().status.shown);
}

TEST_F(ViewerTest, PrinterFailureIsShownAndDeclineIsNot) {
    // The script reads all its input before it exits with 2, so the failure comes from the exit
    // status and not from a pipe closed early.
    testutil::write_file(tmp / "fails", "#!/bin/sh\ncat >/dev/null; exit 2\n");
    ::chmod((tmp / "fails").c_str(), 0755);
    set_env("QPT_PRINTER", "|" + tmp / "fails");
    // The first Esc answers the message, the second leaves the viewer.
    ASSERT_EQ(view(numbered(3), "AltP Esc Esc"), kit::KEY_ESC);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(cells(shots[1], 24).substr(1, 29), cp(scr::MSG_NOT_PRINTED));

    set_env("QPT_PRINTER", "");
    // The quoted n is typed as the answer to the question. A failure message after it would wait
    // for another key and add a fourth screen.
    ASSERT_EQ(view(numbered(3), "AltP \"n\" Esc"), kit::KEY_ESC);
    ASSERT_EQ(shots.size(), 3u);  // the question, then straight back to the viewer
    EXPECT_EQ(cells(shots[1], 24).substr(1, 10), cp("ERROR : PL"));
    EXPECT_EQ(cells(shots[2], 24), cp(std::string(80, ' ')));
}

TEST_F(ViewerTest, SecondCallWithoutTheBar) {
    ASSERT_EQ(view(numbered(100), "Esc"), kit::KEY_ESC);
    // Reads the live screen after the viewer has returned, not the log: every row has to be blank
    // again.
    for (int r = 0; r < 25; ++r) EXPECT_EQ(kit::kit_screen_row_text(r), std::string(80, ' ')) << r;
    // viewer_state outlives a call, so a thumb left set here would carry over into the next one.
    EXPECT_EQ(scr::viewer_state().vertical.thumb, nullptr);
    // The next call does not want the bar: nothing of it stays.
    testutil::write_file(tmp / "V.TXT", numbered(100));
    kit::kit_test_start("Esc");
    ASSERT_EQ(scr::show_text_file("C:\\V.TXT", "T", 0), kit::KEY_ESC);
    Screen s = snapshot::parse(kit::kit_test_log()).screens.at(0);
    EXPECT_EQ(cells(s, 2).substr(0, 11), cp(" \xB3line 001 "));
    // Column 0 is where the bar's frame stood in the first call; its attribute must be 0x07 on all
    // rows.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 1; ++c) EXPECT_EQ(s.attr[r][c], 0x07) << r;
}

TEST(ThumbPlace, Arithmetic) {
    struct Case {
        // The expected lengths fit visible * track / total, rounded down, plus one: 21 * 21 / 100
        // gives 4, so 5 cells. At the last position, 79, the start 16 plus 5 cells reaches the end
        // of the track at 21. A negative position gives start 0.
        std::int64_t position, visible, total;
        int track, start, length;
    } cases[] = {
        {0, 21, 100, 21, 0, 5},        {20, 21, 100, 21, 3, 5},
        {79, 21, 100, 21, 16, 5},      {0, 21, 22, 21, 0, 21},  // at most the track
        {0, 74, 32767, 74, 0, 1},      {32767 - 74, 74, 32767, 74, 73, 1},
        {16000, 21, 16382, 21, 19, 1},  // the product comes before the division
        {-30, 21, 100, 21, 0, 5},
    };
    for (const Case& c : cases) {
        scr::ThumbPlace p = scr::thumb_place(c.position, c.visible, c.total, c.track);
        EXPECT_EQ(p.start, c.start) << c.position << "/" << c.total;
        EXPECT_EQ(p.length, c.length) << c.position << "/" << c.total;
    }
}

}  // namespace
