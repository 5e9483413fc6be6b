/*
 * Writes description files, loads screens from them and checks the fields, the cache entry and the
 * message that come out. In a file, H opens a page, F adds a field, L a label, W a choice window
 * for the field above it, C a choice and R a further data value for that choice. A load either
 * yields the whole screen or fails with a negative result, and after a failure its slots, cache
 * entry and file descriptor must be given back. The last tests call the line and number readers
 * directly and make allocations fail on purpose.
 */
#include "screenlib/screenfile.h"

#include <unistd.h>

#include <cstring>

#include "screen_fixture.h"

namespace {

using screentest::Load;
using screentest::value_bytes;

class ScreenFile : public screentest::ScreenTest {};

// Screen 7 has three fields on page 1 and two on page 2, and the header of screen 8 ends it. An F
// line gives row, column, width, type, default, low limit, high limit, help name, required flag
// and keep-on-typing flag, and trailing items may be left out. A W line gives row, column, outer
// height and width, then the data width as its fifth number, the count as its seventh and the free
// flag as its eighth.
const char* const TWO_PAGES =
    "* a screen of two pages\n"
    "H,7,1,\"Plant set-up\",0,2,1,10,78\n"
    "\n"
    "F,3,20,8,4,\"PLANT\",,,plant.hlp,1,0\n"
    "L,3,2,\"Plant name\"\n"
    "F,4,20,5,1,\"10\",1,99,,,1\n"
    "L,4,2,\"Count\"\n"
    "F,5,20,3,5,\"Y\"\n"
    "W,6,20,6,30,3,1,3,0\n"
    "C,\"Red\",\"01\"\n"
    "R,\"r\"\n"
    "R,\"rd\"\n"
    "C,\"Green\",\"02\"\n"
    "C,\"Blue\",\"03\"\n"
    "H,7,2,,1,12,1,10,78\n"
    "F,13,20,6,3,\"1.5\",-1E3,1E3,num.hlp\n"
    "F,14,20,4,2,\"7\",,50\n"
    "  * comment inside a page\n"
    "L,13,2,\"Factor\"\n"
    "W,15,20,5,20,0,1,2,1\n"
    "C,\"Alpha\"\n"
    "C,\"Beta\",this rest is not read\n"
    "H,8,1,\"Other\",0,2,1,5,40\n"
    "F,3,3,4,4\n";

TEST_F(ScreenFile, TwoPagesLoadFieldByField) {
    dsc(100, TWO_PAGES);
    Load l = load(100, 7);
    ASSERT_EQ(l.result, scr::SCREEN_LOADED);
    EXPECT_TRUE(l.messages.empty());
    ASSERT_EQ(l.count, 5);

    const scr::screen_field& name = l[0];
    EXPECT_EQ(name.type, 4);
    EXPECT_EQ(name.width, 8);
    EXPECT_EQ(name.options, scr::OPT_REQUIRED);
    // The value is filled up with zeros and has one more byte than the width, while default_text
    // is padded with blanks to the width of 8.
    EXPECT_EQ(std::string(name.value, 9), std::string("PLANT\0\0\0\0", 9));
    EXPECT_EQ(std::string(name.default_text), "PLANT   ");
    EXPECT_EQ(std::string(name.spare), "        ");
    EXPECT_EQ(std::string(name.edit), "");
    EXPECT_EQ(std::string(name.help_name), "plant.hlp");
    EXPECT_EQ(name.window.first_row, 3);
    EXPECT_EQ(name.window.first_col, 20);
    EXPECT_EQ(name.window.last_col, 27);
    EXPECT_EQ(name.window.attr, kit::ATTR_LDYNI);
    EXPECT_EQ(name.window.options & (kit::KIT_WOPT_CLEAR_EOL | kit::KIT_WOPT_ADVANCE | kit::KIT_WOPT_SAVE_UNDER), 0u);
    // Labels belong to the page, not to the field they stand beside: both labels of page 1 hang as
    // a chain from its first field, and the second field has none.
    ASSERT_TRUE(name.labels);
    EXPECT_EQ(name.labels->text, "Plant name");
    ASSERT_TRUE(name.labels->next);
    EXPECT_EQ(name.labels->next->text, "Count");
    EXPECT_EQ(name.labels->next->row, 4);
    EXPECT_EQ(name.labels->next->col, 2);
    EXPECT_FALSE(name.labels->next->next);

    const scr::screen_field& count = l[1];
    EXPECT_EQ(count.options, scr::OPT_HAS_LOW | scr::OPT_HAS_HIGH | scr::OPT_KEEP_ON_TYPING);
    // The type decides which member of limits is filled: l for type 1, s for type 2, d for type 3.
    // Reading another member would give a meaningless number.
    EXPECT_EQ(count.limits.l.low, 1);
    EXPECT_EQ(count.limits.l.high, 99);
    EXPECT_FALSE(count.labels);

    const scr::screen_field& colour = l[2];
    ASSERT_TRUE(colour.choices);
    const scr::choice_window& cw = *colour.choices;
    EXPECT_EQ(cw.data_width, 3);
    EXPECT_EQ(cw.count, 3);
    EXPECT_EQ(cw.chosen, -1);
    EXPECT_EQ(cw.free, 0);
    EXPECT_EQ(cw.filled, 1);
    EXPECT_STREQ(scr::choice_text(cw, 2), "Blue");
    std::vector<std::string> red;
    for (const scr::data_value* d = cw.data[0].get(); d; d = d->next.get()) red.push_back(d->text);
    // The C line's own data value comes first, then those of the R lines below it in file order.
    EXPECT_EQ(red, (std::vector<std::string>{"01", "r", "rd"}));
    EXPECT_STREQ(scr::first_data_value(cw, 1), "02");
    EXPECT_FALSE(cw.data[1]->next);
    // The W line gives the outer rectangle: height 6 shows 4 rows.
    EXPECT_EQ(cw.window.first_row, 7);
    EXPECT_EQ(cw.window.last_row, 10);
    EXPECT_EQ(cw.window.border_attr, kit::ATTR_LBDR);
    EXPECT_EQ(cw.window.attr, kit::ATTR_LTXT);
    EXPECT_EQ(cw.window.options & kit::KIT_WOPT_CLEAR_EOL, 0u);

    const scr::screen_field& factor = l[3];
    EXPECT_EQ(factor.type, 3);
    EXPECT_DOUBLE_EQ(factor.limits.d.low, -1000.0);
    EXPECT_DOUBLE_EQ(factor.limits.d.high, 1000.0);
    EXPECT_EQ(factor.labels->text, "Factor");
    const scr::screen_field& small = l[4];
    EXPECT_EQ(small.options, scr::OPT_HAS_HIGH);
    EXPECT_EQ(small.limits.s.high, 50);
    ASSERT_TRUE(small.choices);
    EXPECT_EQ(small.choices->free, 1);
    EXPECT_EQ(small.choices->data_width, 0);
    EXPECT_FALSE(small.choices->data[1]);

    const scr::screen_cache_entry* e = scr::find_screen_of_table(l.table);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->file, 100);
    EXPECT_EQ(e->screen, 7);
    // The pages share one table, so page 2 starts at slot 3, right after the three fields of page
    // 1. A page that does not exist has -1.
    EXPECT_EQ(e->first_slot[0], 0);
    EXPECT_EQ(e->first_slot[1], 3);
    EXPECT_EQ(e->first_slot[2], -1);
    EXPECT_EQ(e->field_count[0], 3);
    EXPECT_EQ(e->field_count[1], 2);
    EXPECT_EQ(*e->title[0], "Plant set-up");
    EXPECT_FALSE(e->title[1]);
    EXPECT_EQ(e->geometry[1].title_flag, 1);
    EXPECT_EQ(e->geometry[1].row, 12);
    EXPECT_EQ(e->geometry[1].width, 78);

    // The next screen of the file ends this one.
    Load other = load(100, 8);
    EXPECT_EQ(other.result, scr::SCREEN_LOADED);
    EXPECT_EQ(other.count, 1);
}

TEST_F(ScreenFile, CachedScreenKeepsProgramBitsAndClearsRunBits) {
    dsc(100, TWO_PAGES);
    Load l = load(100, 7);
    l[2].options |= scr::OPT_UPPER_CASE;
    l[0].state |= scr::ST_CHANGED | scr::ST_PAGE_DRAWN | scr::ST_ENTER_IS_F10;
    std::strcpy(l[0].value, "TYPED");
    // With the file gone, the second load can succeed from the cache alone.
    ASSERT_EQ(::unlink((tmp / "c/QPT2/I_SCR100.DSC").c_str()), 0);
    Load again = load(100, 7);
    EXPECT_EQ(again.result, scr::SCREEN_CACHED);
    EXPECT_EQ(again.table, l.table);
    EXPECT_EQ(again.count, 5);
    EXPECT_EQ(again[2].options & scr::OPT_UPPER_CASE, scr::OPT_UPPER_CASE);
    // The two bits that describe the current run are cleared, while ST_ENTER_IS_F10, set by the
    // program, outlives the second load.
    EXPECT_EQ(again[0].state, scr::ST_ENTER_IS_F10);
    EXPECT_STREQ(again[0].value, "TYPED");
}

TEST_F(ScreenFile, TextModeAndAnyCaseAndBothSeparators) {
    std::string crlf = testutil::crlf(TWO_PAGES);
    // The byte 0x1A ends the text as in DOS text mode. What follows it would otherwise be read as
    // a header for page 3 with a bad fourth item, and the load would fail. In the literal the
    // escape stops at H, which is not a hex digit.
    dsc(100, crlf.substr(0, crlf.find("H,8")) + "\x1AH,7,3,garbage after the end\r\n");
    scr::lib_settings().desc_dir = "c:/QPT2/";
    Load l = load(100, 7);
    EXPECT_EQ(l.result, scr::SCREEN_LOADED);
    EXPECT_TRUE(l.messages.empty());
    EXPECT_EQ(l.count, 5);
    EXPECT_STREQ(scr::choice_text(*l[4].choices, 1), "Beta");
}

TEST_F(ScreenFile, DefaultLongerThanFieldIsCutBeforePadding) {
    dsc(100, "H,1,1,,0,2,1,10,78\nF,3,20,4,4,\"ABCDEFGH\"\n");
    Load l = load(100, 1);
    ASSERT_EQ(l.result, scr::SCREEN_LOADED);
    EXPECT_EQ(std::string(l[0].value, 5), std::string("ABCD\0", 5));
    EXPECT_EQ(std::string(l[0].default_text, 5), std::string("ABCD\0", 5));
}

TEST_F(ScreenFile, FieldPastTheLastColumnIsCutToTheScreen) {
    dsc(100, "H,1,1,,0,2,1,10,78\nF,3,75,10,4,\"ABCDEFGHIJ\"\n");
    Load l = load(100, 1);
    ASSERT_EQ(l.result, scr::SCREEN_LOADED);
    // Column 75 plus width 10 would run to column 84. The screen ends at 79, so 80 - 75 = 5
    // characters are left, and the default is cut with the field.
    EXPECT_EQ(l[0].width, 5);
    EXPECT_EQ(l[0].window.last_col, 79);
    EXPECT_STREQ(l[0].value, "ABCDE");
}

// A screen of one page with the given lines after its header.
std::string one_page(const std::string& lines) { return "H,1,1,,0,2,1,10,78\n" + lines; }

std::string many_fields(int n) {
    std::string s = "H,1,1,,0,2,1,10,78\n";
    for (int i = 0; i < n; ++i) s += "F,3,20,2,4\n";
    return s;
}

std::string pages(int n) {
    std::string s;
    for (int p = 1; p <= n; ++p) s += "H,1," + std::to_string(p) + ",,0,2,1,10,78\nF,3,20,2,4\n";
    return s;
}

// An empty message means that none may be shown. The result 21 is that of a screen read from its
// file, as the cache is emptied before each case.
struct Case {
    const char* what;
    std::string file;
    std::string message;
    int result;
};

TEST_F(ScreenFile, EdgeCases) {
    // The text before the blanks is 12 + 78 + 2 = 92 characters, and the line end makes 93. The
    // limit of 255 therefore includes the line end, and line256 is one byte over it.
    const std::string line255 = "F,3,20,8,4,\"" + std::string(78, 'x') + "\"," + std::string(255 - 93, ' ') + "\n";
    const std::string line256 = "F,3,20,8,4,\"" + std::string(78, 'x') + "\"," + std::string(256 - 93, ' ') + "\n";
    ASSERT_EQ(line255.size(), 255u);
    const std::vector<Case> cases = {
        {"page 3 after page 1", pages(1) + "H,1,3,,0,2,1,10,78\nF,3,3,3,4\n", "field 3    bad at line 3    in file 100",
         -1},
        {"a ninth page", pages(9), "field 3    bad at line 17   in file 100", -1},
        {"192 fields", many_fields(192), "", 21},
        {"193 fields", many_fields(193), "Too many fields for one screen", -1},
        {"lower-case h inside a screen", pages(1) + "h,1,2,,0,2,1,10,78\n", "field 1    bad at line 3    in file 100",
         -1},
        {"lower-case h header found", "h,1,1,,0,2,1,10,78\nF,3,20,8,4\n", "", 21},
        {"text limits not read", one_page("F,3,20,8,4,,abc,xyz\n"), "", 21},
        {"16-bit low limit -32768", one_page("F,3,20,8,2,,-32768\n"), "field 7    bad at line 2    in file 100", -1},
        {"32-bit limit beyond 32 bits", one_page("F,3,20,8,1,,,99999999999\n"),
         "field 8    bad at line 2    in file 100", -1},
        {"double limit beyond 1E306", one_page("F,3,20,8,3,,2E306\n"), "field 7    bad at line 2    in file 100", -1},
        {"help name of 13", one_page("F,3,20,8,4,,,,abcdefghi.hlp\n"), "field 9    bad at line 2    in file 100", -1},
        {"help name of 12", one_page("F,3,20,8,4,,,,abcdefgh.hlp\n"), "", 21},
        {"C before W", one_page("F,3,20,8,4\nC,\"a\"\n"), "field 1    bad at line 3    in file 100", -1},
        {"R before C", one_page("F,3,20,8,4\nW,6,20,6,30,3,1,3,0\nR,\"a\"\n"),
         "field 1    bad at line 4    in file 100", -1},
        {"R under data width 0", one_page("F,3,20,8,4\nW,6,20,6,30,0,1,3,0\nC,\"a\"\nR,\"b\"\n"),
         "field 2    bad at line 5    in file 100", -1},
        {"fourth C of three", one_page("F,3,20,8,4\nW,6,20,6,30,0,1,3,0\nC,\"a\"\nC,\"b\"\nC,\"c\"\nC,\"d\"\n"),
         "field 2    bad at line 7    in file 100", -1},
        {"C without its data value", one_page("F,3,20,8,4\nW,6,20,6,30,5,1,3,0\nC,\"a\"\n"),
         "field 3    bad at line 4    in file 100", -1},
        {"R after a second W",
         one_page("F,3,20,8,4\nW,6,20,6,30,3,1,3,0\nC,\"a\",\"1\"\nW,6,20,6,30,3,1,3,0\nR,\"b\"\n"),
         "field 2    bad at line 6    in file 100", -1},
        {"C on a W line of 0", one_page("F,3,20,8,4\nW,6,20,6,30,0,1,0,0\nC,\"a\"\n"),
         "field 2    bad at line 4    in file 100", -1},
        {"C on a later page without W",
         one_page("F,3,20,8,4\nW,6,20,6,30,0,1,3,0\nC,\"a\"\nH,1,2,,0,2,1,10,78\nF,3,3,3,4\nC,\"b\"\n"),
         "field 1    bad at line 7    in file 100", -1},
        {"comments before the first F", "H,1,1,,0,2,1,10,78\n* note\n\n   \nF,3,20,8,4\n", "", 21},
        {"L first after a header", one_page("L,3,2,\"x\"\n"), "field must follow header at line 2", -1},
        {"FF first after a header", one_page("FF,3,20,8,4\n"), "field must follow header at line 2", -1},
        {"header at the end", "\n* c\nH,1,1,,0,2,1,10,78\n* nothing more\n", "field must follow header at line 5", -1},
        {"an unknown letter", one_page("F,3,20,8,4\nX,1\n"), "field 1    bad at line 3    in file 100", -1},
        {"a two-letter token", one_page("F,3,20,8,4\nFL,1\n"), "field 1    bad at line 3    in file 100", -1},
        {"an unclosed quote", one_page("F,3,20,8,4,\"abc\n"), "field 6    bad at line 2    in file 100", -1},
        {"a label without quotes", one_page("F,3,20,8,4\nL,3,2,abc\n"), "field 4    bad at line 3    in file 100", -1},
        {"a label text of 81", one_page("F,3,20,8,4\nL,3,2,\"" + std::string(79, 'a') + "\"\n"),
         "field 4    bad at line 3    in file 100", -1},
        {"a title without quotes", "H,1,1,title,0,2,1,10,78\nF,3,20,8,4\n", "field 4    bad at line 1    in file 100",
         -1},
        {"a row below the screen", one_page("F,25,20,8,4\n"), "field 2    bad at line 2    in file 100", -1},
        {"a missing type", one_page("F,3,20,8\n"), "field 5    bad at line 2    in file 100", -1},
        {"a bad required flag", one_page("F,3,20,8,4,,,,,2\n"), "field 10   bad at line 2    in file 100", -1},
        {"a W count of 1001", one_page("F,3,20,8,4\nW,6,20,6,30,0,1,1001,0\n"),
         "field 8    bad at line 3    in file 100", -1},
        {"a header with a bad screen number", "H,x\nH,1,1,,0,2,1,10,78\nF,3,20,8,4\n",
         "field 2    bad at line 1    in file 100", -1},
        {"no such screen", "H,2,1,,0,2,1,10,78\nF,3,20,8,4\n", "cannot find screen 1    in file 100", -1},
        {"a line of 255", one_page(line255), "", 21},
        {"a line of 256", one_page(line256), "line 0002 too long in file i_scr100.dsc", -1},
        {"a line of 10,000", one_page(std::string(10000, 'F') + "\n"), "line 0002 too long in file i_scr100.dsc", -1},
        {"no final line end", one_page("F,3,20,8,4,\"AB\""), "", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        dsc(100, c.file);
        // The count includes the descriptor that the counting itself opens. That is so in both
        // calls, so the comparison holds, and a file left open after an error would show up as one
        // more.
        int fds = screentest::open_descriptors();
        Load l = load(100, 1);
        EXPECT_EQ(l.result, c.result);
        EXPECT_EQ(l.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(screentest::open_descriptors(), fds);
        // Nothing of a failed screen stays cached.
        if (c.result < 0) {
            EXPECT_EQ(scr::cache_head(), nullptr);
        }
    }
}

TEST_F(ScreenFile, FileProblems) {
    Load l = load(1000, 1);
    EXPECT_EQ(l.result, -1);
    EXPECT_EQ(l.messages, std::vector<std::string>{"file number out of range in setup_screen"});
    EXPECT_EQ(load(-1, 1).result, -1);
    l = load(101, 1);
    EXPECT_EQ(l.result, -1);
    EXPECT_EQ(l.messages, std::vector<std::string>{"cannot open file i_scr101.dsc"});
    // On Linux a directory can be opened for reading and fails only when read, so it needs a check
    // of its own to give the same message as a missing file.
    testutil::make_dirs(tmp / "c/QPT2/I_SCR102.DSC");
    l = load(102, 1);
    EXPECT_EQ(l.messages, std::vector<std::string>{"cannot open file i_scr102.dsc"});
}

TEST_F(ScreenFile, FailedScreenIsReadAgain) {
    dsc(100, one_page("F,3,20,8,4\nX\n"));
    EXPECT_EQ(load(100, 1).result, -1);
    dsc(100, one_page("F,3,20,8,4\n"));
    EXPECT_EQ(load(100, 1).result, scr::SCREEN_LOADED);
}

TEST_F(ScreenFile, FailedLoadGivesItsSlotsBack) {
    dsc(100, one_page("F,3,20,8,4\n"));
    // The bad line comes after 150 good fields, so the slots are already taken when the load
    // fails. With the one field of the first screen that makes 151 of 192, so no eviction is
    // needed and the first screen must survive.
    dsc(101, many_fields(150) + "X\n");
    Load first = load(100, 1);
    EXPECT_EQ(load(101, 1).result, -1);
    EXPECT_EQ(scr::screen_cache_state().slots_in_use, 1);
    EXPECT_EQ(scr::cache_head(), scr::find_screen_of_table(first.table));
    EXPECT_EQ(scr::cache_head()->next, nullptr);
}

// Damaged files: whatever they hold, a result and nothing read or written
// past a buffer (the sanitizer build runs these too).
TEST_F(ScreenFile, DamagedFiles) {
    // Since 37 is odd, the sequence runs through all 256 byte values before it repeats, so 2000
    // bytes hold line ends, zeros, quotes and 0x1A.
    std::string binary;
    for (int i = 0; i < 2000; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
    // The second file is built with an explicit length of 21, because a plain literal would end at
    // its first zero byte.
    const std::vector<std::string> files = {
        binary,
        one_page(std::string("F,3,20,8,4,\"A\0B\",\0\0\0\n", 21)),
        one_page("F,3,20,8,4\nW,6,20,6,30,76,76,1000,1\nC,\"" + std::string(78, 'c') + "\",\"" + std::string(78, 'd') +
                 "\"\n"),
        one_page("F,3,20,8,4,\"" + std::string(200, 'q') + "\"\n"),
        one_page("F,3,20,8,4,\\\\\\\"\\\n"),
        one_page("F,3,20,8,1,,-2147483648,2147483648\n"),
        one_page("F,3,20,8,4\nW,24,79,25,80,76,1,3,0\nC,\"" + std::string(78, 'x') + "\",\"y\"\nR,\"" +
                 std::string(78, 'z') + "\"\n"),
        "H,1,1,\"\",0,2,1,10,78\nF,0,0,80,5,\"\"\nL,0,0,\"\"\n",
        std::string("H,1,1,,0,2,1,10,78\r\nF,3,20,8,4\r\r\r\n\x1A\x1A"),
        std::string(300, ',') + "\n" + one_page("F"),
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        fresh();
        dsc(100, files[i]);
        int fds = screentest::open_descriptors();
        Load l = load(100, 1);
        // Either outcome is accepted for damaged text. What counts is that the load comes back,
        // shows at most one message and leaves each value closed within its width.
        EXPECT_TRUE(l.result == -1 || l.result == scr::SCREEN_LOADED) << l.result;
        EXPECT_LE(l.messages.size(), 1u);
        EXPECT_EQ(screentest::open_descriptors(), fds);
        for (int f = 0; f < l.count; ++f) EXPECT_LE(std::strlen(l[f].value), static_cast<std::size_t>(l[f].width));
    }
}

TEST_F(ScreenFile, ReaderNumberRoutines) {
    const char* cursor = " 12 , ,x,70000";
    int token = 2;
    std::int16_t v = -5;
    EXPECT_EQ(scr::read_dsc_short(cursor, v, 0, 99, 3, 9, token, 1), 0);
    EXPECT_EQ(v, 12);
    // An item of blanks that is not required gives DSC_EMPTY and leaves v alone, so a caller's
    // default survives. It still counts as an item, which takes the token from 3 to 4.
    EXPECT_EQ(scr::read_dsc_short(cursor, v, 0, 99, 3, 9, token, 0), scr::DSC_EMPTY);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(token, 4);
    EXPECT_EQ(scr::read_dsc_short(cursor, v, 0, 99, 3, 9, token, 1), -1);
    EXPECT_EQ(message(), "field 4    bad at line 9    in file 003");
    std::int32_t l = 0;
    // The failed read has moved the cursor past x, so this call finds 70000, which needs the
    // 32-bit routine. The token number moves on by one for the two reads together, from 4 to the 5
    // named in the last message.
    EXPECT_EQ(scr::read_dsc_long(cursor, l, 0, 70000, 3, 9, token, 1), 0);
    EXPECT_EQ(l, 70000);
    cursor = "";
    EXPECT_EQ(scr::read_dsc_long(cursor, l, 0, 9, 3, 9, token, 1), -1);
    EXPECT_EQ(message(), "field 5    bad at line 9    in file 003");
}

TEST_F(ScreenFile, ReadErrorIsReported) {
    // A stream that cannot be read stands in for a failing disk.
    std::FILE* f = std::fopen((tmp / "w").c_str(), "w");
    // The stream is open for writing, so a read sets its error flag and not end of file. The
    // reader must tell the two apart, or a failing disk would look like a short file.
    ASSERT_NE(f, nullptr);
    char line[scr::DSC_LINE_MAX + 1];
    int number = 6, token = 4;
    EXPECT_EQ(scr::read_dsc_line(line, f, 100, number, token), -1);
    std::fclose(f);
    // The line number is raised even when the read fails, so the message names the line that could
    // not be read, and the token starts again at 1.
    EXPECT_EQ(number, 7);
    EXPECT_EQ(token, 1);
    EXPECT_EQ(message(), "file read error at line 0007");
}

TEST_F(ScreenFile, AllocationFailuresTakeTheEvictionRoad) {
    dsc(100, one_page("F,3,20,8,4\n"));
    dsc(101, one_page("F,3,20,8,4\nL,3,2,\"x\"\nW,6,20,6,30,0,1,1,0\nC,\"a\"\n"));
    // Only the screen being loaded is cached: -2 without a message.
    scr::screen_test_fail_allocations(1);
    Load l = load(101, 1);
    EXPECT_EQ(l.result, -2);
    EXPECT_TRUE(l.messages.empty());
    EXPECT_EQ(scr::cache_head(), nullptr);
    // With another screen cached, it is evicted and the load goes on.
    ASSERT_EQ(load(100, 1).result, scr::SCREEN_LOADED);
    // The first allocation fails, screen 100/1 is evicted to make room, and the next attempt
    // succeeds.
    scr::screen_test_fail_allocations(1);
    l = load(101, 1);
    EXPECT_EQ(l.result, scr::SCREEN_LOADED);
    EXPECT_EQ(l[0].labels->text, "x");
    EXPECT_EQ(scr::find_cached_screen(100, 1), nullptr);
    // A second failure finds nothing more to evict.
    fresh();
    ASSERT_EQ(load(100, 1).result, scr::SCREEN_LOADED);
    // The first failure uses up screen 100/1. At the second only the screen being loaded is left,
    // so the load gives up with -2 and both screens are gone from the cache.
    scr::screen_test_fail_allocations(2);
    EXPECT_EQ(load(101, 1).result, -2);
    EXPECT_EQ(scr::cache_head(), nullptr);
    EXPECT_EQ(scr::screen_cache_state().slots_in_use, 0);
}

}  // namespace
