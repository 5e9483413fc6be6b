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
#include "tests/screenlib/snapshot.h"
#include "tests/support/testutil.h"

namespace {

using snapshot::Screen;

// A row of a snapshot as its 80 characters.
std::u32string cells(const Screen& s, int row) {
    std::u32string out;
    const std::string& t = s.text.at(static_cast<size_t>(row));
    for (size_t i = 0; i < t.size();) {
        char32_t ch = 0;
        int n = kit::decode_utf8(t, i, ch);
        if (n <= 0) break;
        out += ch;
        i += static_cast<size_t>(n);
    }
    return out;
}

// Code page 437 bytes as the characters the screen shows.
std::u32string cp(const std::string& bytes) {
    std::u32string out;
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

class ViewerTest : public ::testing::Test {
protected:
    testutil::TempDir tmp;

    void SetUp() override {
        scr::reset_help_state();
        scr::key_routine_state() = scr::KeyRoutineState{};
        scr::message_state() = scr::MessageState{};
        scr::viewer_state() = scr::ViewerState{};
        dos::init_drives("C=" + tmp.path(), tmp.path());
        testutil::make_dirs(tmp / "HLP");
        scr::set_help_dir("C:\\HLP");
    }
    void TearDown() override {
        scr::reset_help_state();
        for (const char* v : {"QPT_SHELL", "QPT_PRINTER"}) ::unsetenv(v);
        qpt::reload_settings();
    }

    // Shows the file's bytes with the keys; the result and the screens.
    int view(const std::string& bytes, const std::string& keys, int bars = scr::VIEWER_VERTICAL_BAR,
             const char* title = "T") {
        testutil::write_file(tmp / "V.TXT", bytes);
        kit::kit_test_start(keys);
        int r = scr::show_text_file("C:\\V.TXT", title, bars);
        shots = snapshot::parse(kit::kit_test_log()).screens;
        return r;
    }
    void set_env(const char* name, const std::string& value) {
        ::setenv(name, value.c_str(), 1);
        qpt::reload_settings();
    }
    std::vector<Screen> shots;
};

TEST_F(ViewerTest, ShortFileHasNoBarAndDoesNotScroll) {
    ASSERT_EQ(view(numbered(10), "Down PgDn Esc"), kit::KEY_ESC);
    ASSERT_EQ(shots.size(), 3u);
    for (const Screen& s : shots) {
        EXPECT_EQ(cells(s, 1).substr(0, 11), cp(" \xDA" "10 Lines\xC4"));
        EXPECT_EQ(cells(s, 1).substr(68, 12), cp("\xC4" "9 Columns\xBF "));   // the CR counts
        EXPECT_EQ(cells(s, 1).substr(38, 3), cp("\xC4T\xC4"));   // the title centred
        EXPECT_EQ(cells(s, 2).substr(0, 11), cp(" \xB3line 001 "));
        EXPECT_EQ(cells(s, 11).substr(0, 11), cp(" \xB3line 010 "));
        EXPECT_EQ(cells(s, 23).substr(0, 3), cp(" \xC0\xC4"));
        EXPECT_EQ(cells(s, 23)[78], U'\u2518');
        EXPECT_EQ(cells(s, 24), cp(std::string(80, ' ')));   // the status text is gone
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
    EXPECT_EQ(cells(first, 1).substr(0, 14), cp("\xDA\xC4\xC4\xDA" "100 Lines\xC4"));
    EXPECT_EQ(cells(first, 23).substr(0, 5), cp("\xC0\xC4\xC4\xC0\xC4"));
    EXPECT_EQ(cells(first, 2).substr(0, 13), cp("\xB3\xB1\xB1\xB3line 001 "));
    EXPECT_EQ(first.attr[2][1], 0x20);
    EXPECT_EQ(first.attr[1][0], 0x01);
    EXPECT_EQ(cells(first, 1).substr(68, 12), cp("\xC4" "9 Columns\xBF "));
    auto thumb_rows = [](const Screen& s) {
        std::string rows;
        for (int r = 2; r <= 22; ++r) rows += s.text[static_cast<size_t>(r)].find("\u2592") != std::string::npos ? '#' : '.';
        return rows;
    };
    // 100 lines, 21 visible on a track of 21: a thumb of 5 rows.
    EXPECT_EQ(thumb_rows(shots[0]), "#####................");
    EXPECT_EQ(cells(shots[1], 2).substr(4, 8), cp("line 021"));   // PgDn: V - 1 = 20 further
    EXPECT_EQ(thumb_rows(shots[1]), "...#####.............");
    EXPECT_EQ(cells(shots[2], 2).substr(4, 8), cp("line 080"));   // End: the last 21 lines
    EXPECT_EQ(cells(shots[2], 22).substr(4, 8), cp("line 100"));
    EXPECT_EQ(thumb_rows(shots[2]), "................#####");
    EXPECT_EQ(cells(shots[3], 2).substr(4, 8), cp("line 060"));   // PgUp from the end
    EXPECT_EQ(cells(shots[4], 2).substr(4, 8), cp("line 001"));
    EXPECT_EQ(thumb_rows(shots[4]), "#####................");
}

}  // namespace
