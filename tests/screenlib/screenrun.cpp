// The screen runner on screens loaded from files: the library set up in a
// temporary current directory, a screen run by a whole key script, the key
// returned, the values, the snapshots and the field-value store.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/program_exit.h"
#include "dos/drives.h"
#include "kit/kit.h"
#include "screenlib/form.h"
#include "screenlib/screencache.h"
#include "screenlib/screenfile.h"
#include "screenlib/screenrun.h"
#include "screenlib/setup.h"
#include "tests/screenlib/form_fixture.h"
#include "tests/support/testutil.h"

namespace {

using namespace scr;
using namespace kit;

// Two pages: a text, a number 1..99 and a Y/N field on page 1 (title above
// the page), a required text and a float on page 2 (title on its border).
const char* const kTwoPages =
    "* two pages\n"
    "H,1,1,\"Page One\",0,3,10,10,60\n"
    "F,5,30,10,4,\"abc\",,,,0,0\n"
    "L,5,12,\"Name\"\n"
    "F,6,30,5,1,\"5\",1,99,,0,0\n"
    "L,6,12,\"Count\"\n"
    "F,7,30,1,5,\"Y\",,,,0,0\n"
    "L,7,12,\"Active\"\n"
    "H,1,2,\"Page Two\",1,3,10,10,60\n"
    "F,5,30,8,4,\"\",,,,1,0\n"
    "L,5,12,\"Required\"\n"
    "F,6,30,8,3,\"1.5\",0,100,,0,0\n"
    "L,6,12,\"Ratio\"\n"
    "H,2,1,\"Other\",1,14,10,5,40\n"
    "F,16,20,6,4,\"two\",,,,0,0\n"
    "H,3,1,\"A long title\",0,0,30,4,4\n"
    "F,1,31,2,4,\"t\",,,,0,0\n"
    "* ten choices in a list of four rows; numbers 1..99 to choose from; a\n"
    "* field low on the screen\n"
    "H,4,1,\"Lists\",1,2,2,22,70\n"
    "F,4,10,8,4,\"\",,,FIELD.HLP,0,0\n"
    "W,6,10,6,20,0,1,10,0\n"
    "C,\"ONE\"\nC,\"TWO\"\nC,\"THREE\"\nC,\"FOUR\"\nC,\"FIVE\"\n"
    "C,\"SIX\"\nC,\"SEVEN\"\nC,\"EIGHT\"\nC,\"NINE\"\nC,\"TEN\"\n"
    "F,4,40,5,1,\"\",1,99,,0,0\n"
    "W,6,40,4,12,0,1,2,0\n"
    "C,\"500\"\nC,\"5\"\n"
    "F,18,10,8,4,\"\",,,FIELD.HLP,0,0\n";

class ScreenRunner : public ::testing::Test {
protected:
    testutil::TempDir tmp;
    screen_field** table = nullptr;
    int count = 0;

    void SetUp() override {
        testutil::make_dirs(tmp / "c/QPT2");
        testutil::make_dirs(tmp / "c/WORK");
        dos::init_drives("C=" + (tmp / "c"), tmp / "c/WORK");
        testutil::write_file(tmp / "c/QPT2/I_SCR100.DSC", kTwoPages);
        fresh("");
    }
    void TearDown() override { formtest::reset_library_states(); }
    // A fresh kit and library, set up as a program does.
    void fresh(const std::string& keys) {
        formtest::reset_library_states();
        kit_test_start(keys);
        scr_lib_init("C:\\QPT2");
    }
    // Fresh, with screen (100, n) loaded.
    void load(const std::string& keys, int screen = 1) {
        fresh(keys);
        ASSERT_EQ(setup_screen(100, screen, table, count), SCREEN_LOADED);
    }
    // Runs the loaded screen; the key, or -1000 - exit code.
    int run(int start = 0, int flags = 0) {
        try {
            return run_screen(table, start, count, flags);
        } catch (const qpt::ProgramExit& e) {
            return -1000 - e.code;
        }
    }
    // As the file selector: screen 2 set up, then screen 1 (the cache head
    // now), both tables held, screen 1 shown.
    screen_field** second = nullptr;
    int second_count = 0;
    void selector_screens(const std::string& keys) {
        fresh(keys);
        ASSERT_EQ(setup_screen(100, 2, second, second_count), SCREEN_LOADED);
        ASSERT_EQ(setup_screen(100, 1, table, count), SCREEN_LOADED);
        redisplay_screen(table, count, 0);
    }
    std::vector<snapshot::Screen> screens() { return snapshot::parse(kit_test_log()).screens; }
    std::string row(int r) { return kit_screen_row_text(r); }
    std::string value(int i) { return table[i]->value; }
    bool changed(int i) { return table[i]->state & ST_CHANGED; }
};

TEST_F(ScreenRunner, WholeFormFilledAndEndedWithF10) {
    load("\"Bob\" Tab \"50\" Tab \"n\" PgDn \"Req\" Tab Tab F10");
    EXPECT_EQ(run(), KEY_F10);
    EXPECT_EQ(value(0), "Bob");
    EXPECT_EQ(value(1), "50");
    EXPECT_EQ(value(2), "N");
    EXPECT_EQ(value(3), "Req");
    EXPECT_EQ(value(4), "1.5");
    EXPECT_EQ(std::string(table[0]->value, 10), std::string("Bob") + std::string(7, '\0'));
    EXPECT_TRUE(changed(0) && changed(1) && changed(2) && changed(3));
    EXPECT_FALSE(changed(4));
    EXPECT_EQ(table[1]->number.as_long, 50);
    EXPECT_EQ(table[2]->number.as_short, 0);

    auto s = screens();
    ASSERT_EQ(s.size(), 15u);
    // Page 1: title one row above the page, labels on the base window, the
    // current field in 47, the others in 46, the page inside in 43.
    EXPECT_EQ(formtest::cells(s[0], 2, 36, 8), "Page One");
    EXPECT_EQ(formtest::cells(s[0], 5, 12, 4), "Name");
    EXPECT_EQ(formtest::cells(s[0], 7, 12, 6), "Active");
    EXPECT_EQ(formtest::cells(s[0], 5, 30, 10), "abc       ");
    EXPECT_EQ(s[0].attr[5][30], kit_attribute_byte(47));
    EXPECT_EQ(s[0].attr[6][30], kit_attribute_byte(46));
    EXPECT_EQ(s[0].attr[5][20], kit_attribute_byte(43));
    EXPECT_EQ(s[0].attr[20][5], kit_attribute_byte(43)) << "the base window under everything";
    EXPECT_EQ(s[0].attr[3][10], kit_attribute_byte(42)) << "the page border";
    EXPECT_EQ(s[0].cursor_row, 5);
    EXPECT_EQ(s[0].cursor_col, 30);
    EXPECT_EQ(s[1].cursor_col, 31) << "typing replaced the text and moved on";
    EXPECT_EQ(s[4].cursor_row, 6);
    // Page 2 after PgDn: the old title blanked, the new one on the border.
    EXPECT_EQ(s[7].cursor_row, 7);
    EXPECT_EQ(formtest::cells(s[9], 2, 36, 8), "        ");
    EXPECT_EQ(formtest::cells(s[9], 3, 36, 8), "Page Two");
    EXPECT_EQ(formtest::cells(s[9], 5, 12, 8), "Required");
    EXPECT_EQ(s[9].cursor_row, 5);
    // F10 closed the page: its window blanked, the key line cleared.
    EXPECT_EQ(row(5).substr(10, 60), std::string(60, ' '));
    EXPECT_FALSE(table[0]->state & ST_PAGE_DRAWN);
    EXPECT_FALSE(table[3]->state & ST_PAGE_DRAWN);
}

TEST_F(ScreenRunner, LimitMessageAfterTabKeepsTheOperatorInTheField) {
    load("Tab \"500\" Tab Esc AltB \"42\" Tab Esc \"y\"");
    EXPECT_EQ(run(), KEY_ESC);
    auto s = screens();
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ(formtest::cells(s[5], 24, 1, 30), " Low limit = 1 High limit = 99");
    EXPECT_EQ(s[6].cursor_row, 6) << "back in the number field";
    EXPECT_EQ(s[6].cursor_col, 30);
    EXPECT_EQ(s[10].cursor_row, 7) << "42 passed";
    EXPECT_EQ(value(1), "5    ") << "Esc then took the values back";
}

TEST_F(ScreenRunner, F10RefusesABlankRequiredFieldOnAnotherPage) {
    load("F10 Esc \"R\" F10");
    EXPECT_EQ(run(), KEY_F10);
    auto s = screens();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(formtest::cells(s[1], 24, 1, 14), "Entry required");
    EXPECT_EQ(formtest::cells(s[1], 3, 36, 8), "Page Two") << "the field's page is drawn";
    EXPECT_EQ(formtest::cells(s[1], 2, 36, 8), "        ") << "page 1 was closed";
    EXPECT_EQ(s[2].cursor_row, 5);
    EXPECT_EQ(value(3), "R");
}

TEST_F(ScreenRunner, F10WithAValueOutOfLimitsGoesBackToItsField) {
    load("F10 Esc \"50\" F10");
    std::strcpy(table[3]->value, "R");
    std::strcpy(table[4]->value, "500");
    EXPECT_EQ(run(), KEY_F10);
    auto s = screens();
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(formtest::cells(s[1], 24, 1, 39), " Low limit = 0       High limit = 1E+02");
    EXPECT_EQ(s[2].cursor_row, 6) << "the ratio field on page 2";
    EXPECT_EQ(formtest::cells(s[2], 3, 36, 8), "Page Two");
    EXPECT_EQ(value(4), "50");
}

TEST_F(ScreenRunner, EscAsksOnlyAfterAChange) {
    load("Esc");
    EXPECT_EQ(run(), KEY_ESC);
    EXPECT_EQ(screens().size(), 1u);
    EXPECT_EQ(snapshot::parse(kit_test_log()).tones, 0);

    load("Tab \"7\" Esc \"n\" Esc \"y\"");
    EXPECT_EQ(run(), KEY_ESC);
    auto s = screens();
    ASSERT_EQ(s.size(), 6u);
    const std::string question = "Field has been changed.  Do you still want to escape ? (Y/N)";
    EXPECT_EQ(formtest::cells(s[3], 24, 1, question.size()), question);
    EXPECT_EQ(s[4].cursor_row, 6) << "N goes back to the changed field";
    EXPECT_EQ(formtest::cells(s[4], 6, 30, 5), "7    ") << "with the typed text kept";
    EXPECT_EQ(value(1), "5    ") << "Y takes every value back (the original, padded)";
    EXPECT_EQ(snapshot::parse(kit_test_log()).tones, 2) << "each question beeps once";
    EXPECT_FALSE(table[0]->state & ST_PAGE_DRAWN);
}

TEST_F(ScreenRunner, EscStoresTheTypedTextUnchecked) {
    load("Tab \"500\" Esc \"n\"");
    EXPECT_EQ(run(), -1099);
    auto s = screens();
    ASSERT_EQ(s.size(), 7u);
    for (auto& sc : s) EXPECT_EQ(formtest::cells(sc, 24, 1, 10).find("limit"), std::string::npos);
    EXPECT_EQ(formtest::cells(s[5], 24, 1, 23), "Field has been changed.");
    EXPECT_EQ(formtest::cells(s[6], 6, 30, 5), "500  ");
    EXPECT_EQ(value(1), "500");
}

TEST_F(ScreenRunner, EscOnAChangedFieldOfAnotherPage) {
    load("\"Z\" PgDn Esc \"n\" F10");
    EXPECT_EQ(run(), -1099);
    auto s = screens();
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(formtest::cells(s[5], 24, 1, 14), "Entry required");
    EXPECT_EQ(formtest::cells(s[3], 2, 36, 8), "Page One") << "the question is asked over the changed field's page";
    EXPECT_EQ(formtest::cells(s[3], 3, 36, 8), "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550");
    EXPECT_EQ(s[4].cursor_row, 5);
}

TEST_F(ScreenRunner, PagesWrapAndOnePageStays) {
    load("PgDn PgDn PgUp PgUp Esc");
    std::strcpy(table[3]->value, "R");
    EXPECT_EQ(run(), KEY_ESC);
    auto s = screens();
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(formtest::cells(s[1], 3, 36, 8), "Page Two");
    EXPECT_EQ(formtest::cells(s[2], 2, 36, 8), "Page One");
    EXPECT_EQ(formtest::cells(s[3], 3, 36, 8), "Page Two");
    EXPECT_EQ(formtest::cells(s[4], 2, 36, 8), "Page One");

    load("PgDn PgUp Esc", 2);
    EXPECT_EQ(run(), KEY_ESC);
    s = screens();
    for (auto& sc : s) EXPECT_EQ(sc.cursor_row, 16);
}

TEST_F(ScreenRunner, PageKeysReturnedWithThePageKept) {
    load("PgDn F10");
    std::strcpy(table[3]->value, "R");
    EXPECT_EQ(run(0, RS_KEEP_AFTER_F10 | RS_RETURN_PAGE_KEYS), KEY_PGDN);
    EXPECT_TRUE(table[0]->state & ST_PAGE_DRAWN);
    EXPECT_EQ(row(2).substr(36, 8), "Page One");
    EXPECT_EQ(screen_run_state().page_index, 0);
    // Run again, as the selector does: no new record, no new drawing.
    EXPECT_EQ(run(1, RS_KEEP_AFTER_F10 | RS_RETURN_PAGE_KEYS), KEY_F10);
    EXPECT_EQ(screen_run_state().page_index, 0);
    EXPECT_EQ(screens().at(1).cursor_row, 6) << "started on field 1";
    EXPECT_EQ(row(2).substr(36, 8), "Page One") << "kept after F10";
    EXPECT_FALSE(table[0]->state & ST_PAGE_DRAWN);
}

TEST_F(ScreenRunner, AltDMarksOnlyFieldsWhoseDefaultDiffers) {
    load("AltD \"y\" Esc");
    std::strcpy(table[0]->value, "typed");
    EXPECT_EQ(run(), -1099);
    EXPECT_EQ(value(0), "abc");
    auto s = screens();
    // Only the text field's default differs from its value at the start.
    EXPECT_EQ(formtest::cells(s.back(), 24, 1, 23), "Field has been changed.");
    EXPECT_TRUE(changed(0));
    EXPECT_FALSE(changed(1));

    load("AltD \"y\" Esc");
    EXPECT_EQ(run(), KEY_ESC);
    EXPECT_EQ(screens().size(), 3u) << "defaults equal to the values: no question";
}

TEST_F(ScreenRunner, AltOTakesTheOriginalsBack) {
    load("\"Q\" Tab AltO \"y\" Esc");
    EXPECT_EQ(run(), KEY_ESC);
    EXPECT_EQ(screens().size(), 5u) << "no question after the originals came back";
    EXPECT_EQ(value(0), "abc       ") << "the original, padded";
}

TEST_F(ScreenRunner, DefaultsFlagStartsFromTheDefaults) {
    load("Esc");
    std::strcpy(table[0]->value, "typed");
    EXPECT_EQ(run(0, RS_DEFAULTS), KEY_ESC);
    EXPECT_EQ(screens().size(), 1u);
    EXPECT_EQ(formtest::cells(screens()[0], 5, 30, 10), "abc       ");
}

TEST_F(ScreenRunner, DisplayOnlyDrawsOnceAndReturnsZero) {
    load("");
    EXPECT_EQ(run(0, RS_DISPLAY_ONLY), 0);
    EXPECT_TRUE(table[0]->state & ST_PAGE_DRAWN);
    EXPECT_EQ(row(2).substr(36, 8), "Page One");
    EXPECT_EQ(row(5).substr(12, 4), "Name");
    kit_window_write_at(base_window(), 2, 36, "XXXXXXXX");
    EXPECT_EQ(run(0, RS_DISPLAY_ONLY), 0);
    EXPECT_EQ(row(2).substr(36, 8), "XXXXXXXX") << "not drawn again";
    EXPECT_EQ(screen_run_state().page_index, 0);
}

TEST_F(ScreenRunner, APageLeftStandingIsDrawnAgainWhenTheFormComesBackToIt) {
    // Page 2 left drawn (display only from its field), then the screen run
    // from page 1: page 1 goes over it, and PgDn must draw page 2 again.
    load("PgDn Esc");
    std::strcpy(table[3]->value, "R");
    EXPECT_EQ(run(3, RS_DISPLAY_ONLY), 0);
    EXPECT_EQ(row(3).substr(36, 8), "Page Two");
    EXPECT_EQ(run(), KEY_ESC);
    auto s = screens();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(formtest::cells(s[0], 2, 36, 8), "Page One");
    EXPECT_EQ(formtest::cells(s[1], 3, 36, 8), "Page Two");
    EXPECT_EQ(formtest::cells(s[1], 5, 12, 8), "Required");
    EXPECT_EQ(formtest::cells(s[1], 3, 10, 1), "\u2554") << "its border";
    for (int p = 0; p < 2; ++p) EXPECT_FALSE(table[p * 3]->state & ST_PAGE_DRAWN);
}

TEST_F(ScreenRunner, RedisplayShowsPageOneWithItsValues) {
    load("");
    std::strcpy(table[1]->value, "42");
    table[2]->options |= OPT_DISPLAY_ONLY;
    redisplay_screen(table, count, 0);
    EXPECT_EQ(row(5).substr(30, 10), "abc       ");
    EXPECT_EQ(row(6).substr(30, 5), "42   ");
    EXPECT_EQ(kit_screen_attr(6, 30), kit_attribute_byte(46));
    EXPECT_EQ(kit_screen_attr(7, 30), kit_attribute_byte(43));
}

TEST_F(ScreenRunner, TitleAboveRowZeroIsNeitherWrittenNorBlanked) {
    // The page is narrower than its title, so the title's place on row 0
    // lies beside the page.
    load("Esc", 3);
    kit_window_write_at(base_window(), 0, 26, "keep");
    EXPECT_EQ(run(), KEY_ESC);
    EXPECT_EQ(formtest::cells(screens()[0], 0, 26, 4), "keep") << "the title would stand on row -1";
    EXPECT_EQ(row(0).substr(26, 4), "keep") << "and is not blanked on row 0";
    EXPECT_EQ(row(0).substr(30, 4), "    ") << "the page's own place is blanked when it closes";
}

TEST_F(ScreenRunner, TableOwnedByNoScreenReturnsEscDrawingNothing) {
    load("");
    screen_field* stray[2] = {table[0], table[1]};
    std::string before = row(5);
    EXPECT_EQ(run_screen(stray, 0, 2, 0), KEY_ESC);
    EXPECT_EQ(row(5), before);
    EXPECT_TRUE(screens().empty());
}

TEST_F(ScreenRunner, TableFromInsideAScreensTableReturnsEscDrawingNothing) {
    // Only the table setup_screen handed out names its screen: a pointer
    // to its second field would shift every page's first slot.
    load("");
    EXPECT_EQ(run_screen(table + 1, 0, count, 0), KEY_ESC);
    redisplay_screen(table + 1, count, 0);
    EXPECT_TRUE(screens().empty());
    EXPECT_EQ(row(2).substr(36, 8), "        ");
    EXPECT_EQ(screen_run_state().page_index, -1);
}

TEST_F(ScreenRunner, RunsTheScreenThatOwnsTheTableNotTheCacheHead) {
    // Screen 2 run while screen 1 is the cache head.
    selector_screens("\"mine\" F10");
    EXPECT_EQ(run_screen(second, 0, second_count, RS_KEEP_AFTER_F10 | RS_RETURN_PAGE_KEYS), KEY_F10);
    EXPECT_STREQ(second[0]->value, "mine");
    EXPECT_EQ(value(0), "abc");
    auto s = screens();
    EXPECT_EQ(s.at(0).cursor_row, 16);
    EXPECT_EQ(formtest::cells(s.at(0), 14, 28, 5), "Other");
    EXPECT_EQ(formtest::cells(s.at(0), 5, 30, 3), "abc") << "screen 1 stays under it";
    EXPECT_EQ(screen_run_state().page_index, 1);
}

TEST_F(ScreenRunner, AScreenStillShownClosesItsOwnRecord) {
    // The selector's turns: screen 1 shown, screen 2 run and left standing,
    // then screen 1 run again and left with Esc.
    selector_screens("PgDn Esc");
    EXPECT_EQ(run_screen(second, 0, second_count, RS_KEEP_AFTER_F10 | RS_RETURN_PAGE_KEYS), KEY_PGDN);
    EXPECT_EQ(run_screen(table, 0, count, RS_KEEP_AFTER_F10 | RS_RETURN_PAGE_KEYS), KEY_ESC);
    EXPECT_EQ(row(5).substr(10, 60), std::string(60, ' ')) << "screen 1's page is taken down";
    EXPECT_EQ(row(14).substr(28, 5), "Other") << "screen 2's page stays";
    EXPECT_TRUE(screen_run_state().pages[1].window.shown);
}

TEST_F(ScreenRunner, StartAndCountAreHeldWithinTheScreen) {
    load("Esc");
    EXPECT_EQ(run_screen(table, 99, 500, 0), KEY_ESC);
    EXPECT_EQ(screens().at(0).cursor_row, 6) << "the last field, on page 2";
}

TEST_F(ScreenRunner, SixthScreenReusesTheFirstRecordWithoutPainting) {
    std::string dsc;
    for (int n = 1; n <= 6; ++n)
        dsc += "H," + std::to_string(n) + ",1,\"S" + std::to_string(n) + "\",1," + std::to_string(n * 3) + "," +
               std::to_string(n * 2) + ",3,30\nF," + std::to_string(n * 3 + 1) + "," + std::to_string(n * 2 + 2) +
               ",4,4,\"\",,,,0,0\n";
    testutil::write_file(tmp / "c/QPT2/I_SCR101.DSC", dsc);
    fresh("");
    std::vector<screen_field**> tables(7);
    std::vector<int> counts(7);
    for (int n = 1; n <= 6; ++n) {
        ASSERT_EQ(setup_screen(101, n, tables[n], counts[n]), SCREEN_LOADED);
        EXPECT_EQ(run_screen(tables[n], 0, counts[n], RS_DISPLAY_ONLY), 0);
        EXPECT_EQ(screen_run_state().page_index, (n - 1) % 5);
    }
    const auto& first = screen_run_state().pages[0].window;
    EXPECT_EQ(first.first_row, 19) << "record 0 now holds the sixth screen";
    // The first screen's page stays where it stood.
    EXPECT_EQ(row(3).substr(2, 1), "\xC9") << "(code page byte of the top-left corner)";
    // The first screen, still marked drawn, no longer has a record of its
    // own: it is drawn anew in the next one, and the sixth stays.
    EXPECT_EQ(run_screen(tables[1], 0, counts[1], RS_DISPLAY_ONLY), 0);
    EXPECT_EQ(screen_run_state().page_index, 1);
    EXPECT_TRUE(screen_run_state().pages[0].window.shown);
    EXPECT_EQ(screen_run_state().pages[1].window.first_row, 4);
}

TEST_F(ScreenRunner, SetUpMakesTheStoreAndShutdownRemovesIt) {
    load("");
    EXPECT_TRUE(testutil::file_exists(tmp / "c/WORK/STRINGS.KVT"));
    EXPECT_EQ(testutil::read_file(tmp / "c/WORK/STRINGS.KVT"), std::string(640, '\xff'));
    ASSERT_EQ(dos::change_dir("C:\\QPT2"), 0);
    EXPECT_EQ(scr_lib_exit(), 0);
    EXPECT_FALSE(testutil::file_exists(tmp / "c/WORK/STRINGS.KVT"));
    EXPECT_EQ(dos::get_cwd(), "C:\\WORK");
}

// The list rows of a snapshot: each row's text and whether it is the
// highlighted one.
struct ListView {
    std::vector<std::string> rows;
    int highlighted = -1;
};

ListView list_view(const snapshot::Screen& s, int top, int col, int rows, int width) {
    ListView v;
    for (int r = 0; r < rows; ++r) {
        std::string text = formtest::cells(s, top + r, col, width);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        v.rows.push_back(text);
        if (s.attr[static_cast<std::size_t>(top + r)][static_cast<std::size_t>(col)] ==
            kit_attribute_byte(kit::ATTR_LTXTA))
            v.highlighted = r;
    }
    return v;
}

class FieldLists : public ScreenRunner {};

TEST_F(FieldLists, ListKeysOnTenChoicesInFourRows) {
    load("F8 PgDn End Home Down Down Down Down Up Up Up Up PgDn PgDn PgDn PgUp Enter Esc \"y\"", 4);
    EXPECT_EQ(run(), KEY_ESC);
    auto s = screens();
    ASSERT_EQ(s.size(), 19u);
    using Rows = std::vector<std::string>;
    struct Want {
        int screen;
        Rows rows;
        int highlighted;
    } wants[] = {
        {1, {"ONE", "TWO", "THREE", "FOUR"}, 0},     // F8: the first choice
        {2, {"FIVE", "SIX", "SEVEN", "EIGHT"}, 0},   // PgDn from the first: the fifth on top
        {3, {"SEVEN", "EIGHT", "NINE", "TEN"}, 3},   // End: the tenth on the bottom row
        {4, {"ONE", "TWO", "THREE", "FOUR"}, 0},     // Home
        {7, {"ONE", "TWO", "THREE", "FOUR"}, 3},     // Down three times
        {8, {"TWO", "THREE", "FOUR", "FIVE"}, 3},    // Down at the bottom row scrolls
        {11, {"TWO", "THREE", "FOUR", "FIVE"}, 0},   // Up three times
        {12, {"ONE", "TWO", "THREE", "FOUR"}, 0},    // Up at the top row scrolls
        {13, {"FIVE", "SIX", "SEVEN", "EIGHT"}, 0},  // PgDn
        {14, {"SEVEN", "EIGHT", "NINE", "TEN"}, 0},  // PgDn stops where the last is on the bottom
        {15, {"SEVEN", "EIGHT", "NINE", "TEN"}, 3},  // PgDn on the last page: the last choice
        {16, {"THREE", "FOUR", "FIVE", "SIX"}, 0},   // PgUp: a window height above the top row
    };
    for (const Want& w : wants) {
        ListView v = list_view(s[static_cast<std::size_t>(w.screen)], 7, 11, 4, 18);
        EXPECT_EQ(v.rows, w.rows) << "screen " << w.screen;
        EXPECT_EQ(v.highlighted, w.highlighted) << "screen " << w.screen;
        EXPECT_EQ(s[static_cast<std::size_t>(w.screen)].cursor_row, 4) << "the cursor stays in the field";
    }
    EXPECT_EQ(formtest::cells(s[17], 4, 10, 8), "THREE   ");
    EXPECT_EQ(table[0]->choices->chosen, 2);
    EXPECT_EQ(formtest::cells(s[17], 7, 11, 5), "     ") << "Enter took the list down";
    EXPECT_EQ(s[17].cursor_col, 40) << "and the form went on to the next field";
}

TEST_F(FieldLists, ChoiceTakenWithEnterIsCheckedAtOnce) {
    // 500 is refused by the limits: the list stays open; 5 is taken.
    load("Tab F8 Enter Esc Down Enter Esc \"y\"", 4);
    EXPECT_EQ(run(), KEY_ESC);
    auto s = screens();
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(formtest::cells(s[3], 24, 1, 30), " Low limit = 1 High limit = 99");
    EXPECT_EQ(list_view(s[4], 7, 41, 2, 10).rows, (std::vector<std::string>{"500", "5"}))
        << "the list stays open after the refusal";
    EXPECT_EQ(formtest::cells(s[6], 4, 40, 5), "5    ");
    EXPECT_EQ(table[1]->number.as_long, 5);
}

TEST_F(FieldLists, ATextNoChoiceMatchesOpensTheList) {
    load("\"SEVENTY\" Tab Esc Esc", 4);
    EXPECT_EQ(run(), -1099);
    auto s = screens();
    ASSERT_GE(s.size(), 10u);
    EXPECT_EQ(formtest::cells(s[8], 24, 1, 36), "Entry must exist in choice help list");
}

TEST_F(FieldLists, OpenAtOnceAndEscAfterList) {
    load("Esc", 4);
    table[0]->state |= ST_OPEN_CHOICES | ST_ESC_AFTER_LIST;
    EXPECT_EQ(run(), KEY_ESC);
    auto s = screens();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(list_view(s[0], 7, 11, 4, 18).highlighted, 0) << "the list is open at the first key";

    load("\"x\" Esc", 4);
    table[0]->state |= ST_OPEN_CHOICES;
    EXPECT_EQ(run(), -1099);
    s = screens();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(formtest::cells(s[0], 4, 10, 1), " ") << "F8 leaves the first-key state";
    EXPECT_EQ(formtest::cells(s[2], 7, 11, 5), "     ") << "Esc closed the list only";
    EXPECT_EQ(formtest::cells(s[2], 4, 10, 2), "x ");
}

TEST_F(FieldLists, HelpWindowsByTheFieldsRow) {
    testutil::write_file(tmp / "c/QPT2/KEYS.HLP", "the keys\r\n");
    testutil::write_file(tmp / "c/QPT2/FIELD.HLP", "field help\r\n");
    testutil::write_file(tmp / "c/QPT2/CHOICE3.HLP", "third choice\r\n");
    load("AltK Esc AltH Esc F8 Down Down AltH Esc Esc ShiftTab AltK Esc AltH Esc Esc", 4);
    table[0]->choices->help_names.assign(10, std::nullopt);
    table[0]->choices->help_names[2] = "CHOICE3.HLP";
    EXPECT_EQ(run(), KEY_ESC);
    auto s = screens();
    ASSERT_EQ(s.size(), 16u);
    // Row 4: the bottom window (its first text row is 14); row 18: the top
    // one (row 2). The cursor goes back to the field after each.
    EXPECT_EQ(formtest::cells(s[1], 14, 1, 8), "the keys");
    EXPECT_EQ(formtest::cells(s[3], 14, 1, 10), "field help");
    EXPECT_EQ(formtest::cells(s[8], 14, 1, 12), "third choice") << "the selected choice's help";
    EXPECT_EQ(formtest::cells(s[12], 2, 1, 8), "the keys");
    EXPECT_EQ(formtest::cells(s[14], 2, 1, 10), "field help");
    EXPECT_EQ(s[2].cursor_row, 4);
    EXPECT_EQ(s[2].cursor_col, 10);
    EXPECT_EQ(s[13].cursor_row, 18);
}

TEST_F(FieldLists, ShellForTheFieldWindow) {
    testutil::write_file(tmp / "shell", "#!/bin/sh\nexit 0\n");
    ::chmod((tmp / "shell").c_str(), 0755);
    ::setenv("QPT_SHELL", (tmp / "shell").c_str(), 1);
    qpt::reload_settings();
    ASSERT_EQ(dos::change_dir("C:\\WORK"), 0);  // the shell starts in the current directory
    load("Right AltX Esc", 4);
    EXPECT_EQ(run(), KEY_ESC);
    ::unsetenv("QPT_SHELL");
    qpt::reload_settings();
    std::string log = kit_test_log();
    EXPECT_NE(log.find("== shell " + (tmp / "shell") + " =="), std::string::npos);
    auto s = screens();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[2].cursor_row, 4);
    EXPECT_EQ(s[2].cursor_col, 11) << "the cursor is back in the field";
    EXPECT_EQ(formtest::cells(s[2], 2, 35, 5), "Lists") << "the screen is back";
}

TEST_F(ScreenRunner, PrintQueueCallsCoverTheCountPassed) {
    // run_screen over the first field only: the blank required field of
    // page 2 is outside the count, so F10 ends the screen; the page stays.
    load("\"Q\" F10");
    std::strcpy(table[0]->value, "typed");
    count = 1;
    EXPECT_EQ(run(0, RS_DEFAULTS | RS_KEEP_AFTER_F10 | RS_NO_TITLE), KEY_F10);
    EXPECT_EQ(value(0), "Q");
    EXPECT_EQ(row(2).substr(36, 8), "Page One") << "the title on the base window all the same";
    EXPECT_EQ(row(5).substr(30, 1), "Q") << "kept after F10";
    // Another screen shown with a count of 0: its page 1 fields all the same.
    screen_field** other = nullptr;
    int other_count = 0;
    ASSERT_EQ(setup_screen(100, 2, other, other_count), SCREEN_LOADED);
    redisplay_screen(other, 0, 0);
    EXPECT_EQ(row(16).substr(20, 6), "two   ");
    EXPECT_EQ(row(14).substr(28, 5), "Other");
}

TEST_F(ScreenRunner, StoreThatCannotBeMadeLeavesTheRunGoingOn) {
    load("Esc");
    ASSERT_EQ(scr_lib_exit(), 0);
    testutil::make_dirs(tmp / "c/WORK/STRINGS.KVT");
    load("Esc");
    EXPECT_TRUE(lib_settings().store_path.empty());
    EXPECT_EQ(run(), KEY_ESC);
    EXPECT_EQ(scr_lib_exit(), -1) << "nothing of ours to delete";
    EXPECT_TRUE(testutil::file_exists(tmp / "c/WORK/STRINGS.KVT")) << "the directory stays";
}

TEST_F(ScreenRunner, FatalMessageEndsWithOneAndTheStoreGone) {
    load("Esc");
    ASSERT_EQ(dos::change_dir("C:\\QPT2"), 0);
    int code = -1;
    try {
        msg_continue("Too many screens", MSG_FATAL);
    } catch (const qpt::ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(testutil::file_exists(tmp / "c/WORK/STRINGS.KVT"));
    EXPECT_EQ(dos::get_cwd(), "C:\\WORK");
}

}  // namespace
