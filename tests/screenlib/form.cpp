// The field editor and the form runner on fields made by hand: the text a
// key script leaves, the key returned, the cursor, and the page's moves.
#include "tests/screenlib/form_fixture.h"

namespace {

using formtest::FieldSpec;
using formtest::make_field;
using formtest::value_bytes;
using namespace scr;
using namespace kit;

class Editor : public formtest::FormTest {};

// A field opens in a first-key state in which a typed letter replaces the whole value: X on ABCD
// leaves X and three NULs. An edit key ends that state, so after Right the X overwrites one column
// and gives AXCD. F8 is no edit key and leaves the state standing; OPT_KEEP_ON_TYPING turns the
// replacing off.
TEST_F(Editor, KeyScriptsAndTheTextTheyLeave) {
    struct Case {
        const char* name;
        std::uint16_t options;
        std::uint16_t state;
        const char* keys;
        // The cursor stays in the last column once it is there, so CtrlEnd and XYZ write three
        // times into column 3 and leave ABCZ. Inserting X at column 2 pushes the D out: ABXC. Two
        // backspaces from column 3 blank columns 2 and 1 without closing the gap: "A  D".
        const char* value;  // width 4 bytes, ~ for NUL
        int key;
    } cases[] = {
        {"first letter replaces", 0, 0, "\"X\" Tab", "X~~~", KEY_TAB},
        {"keep flag overwrites at 0", OPT_KEEP_ON_TYPING, 0, "\"X\" Tab", "XBCD", KEY_TAB},
        {"cursor key first, then overwrite", 0, 0, "Right \"X\" Tab", "AXCD", KEY_TAB},
        {"F8 without a list keeps the first-key state", 0, 0, "F8 \"X\" Tab", "X~~~", KEY_TAB},
        {"last column again and again", 0, 0, "CtrlEnd \"XYZ\" Tab", "ABCZ", KEY_TAB},
        {"backspace at 0 does nothing", 0, 0, "Backspace \"X\" Tab", "XBCD", KEY_TAB},
        {"backspace blanks to the left", 0, 0, "CtrlEnd Backspace Backspace Tab", "A  D", KEY_TAB},
        {"left from 0 to the last column", 0, 0, "Left \"X\" Tab", "ABCX", KEY_TAB},
        {"right from the last column to 0", 0, 0, "CtrlEnd Right \"X\" Tab", "XBCD", KEY_TAB},
        {"insert at 2", 0, 0, "Right Right Ins \"X\" Tab", "ABXC", KEY_TAB},
        {"insert off again", 0, 0, "Right Ins Ins \"X\" Tab", "AXCD", KEY_TAB},
        {"delete", 0, 0, "Right Del Tab", "ACD~", KEY_TAB},
        {"Alt-B blanks", 0, 0, "AltB Tab", "~~~~", KEY_TAB},
        {"Alt-E default", 0, 0, "\"Q\" AltE Tab", "DEF~", KEY_TAB},
        {"Alt-R original", 0, 0, "\"Q\" AltR Tab", "ORIG", KEY_TAB},
        {"Alt-U value at edit start", 0, 0, "\"Q\" AltU Tab", "ABCD", KEY_TAB},
        {"Esc keeps the typed text", 0, 0, "\"Q\" Esc", "Q~~~", KEY_ESC},
        {"Alt-L without its bit is ignored", 0, 0, "AltL Tab", "ABCD", KEY_TAB},
        {"Alt-L with its bit ends", OPT_END_ALT_L, 0, "AltL", "ABCD", KEY_ALT_L},
        {"Alt-S, Alt-Y, Alt-P with their bits", OPT_END_ALT_S | OPT_END_ALT_Y, 0, "AltP AltY", "ABCD", KEY_ALT_Y},
        {"Alt-F with its state bit", 0, ST_END_ALT_F, "AltF", "ABCD", KEY_ALT_F},
        {"Shift-F3 only with its bit", 0, ST_END_SHIFT_F3, "ShiftF1 ShiftF2 ShiftF4 ShiftF3", "ABCD", KEY_SHIFT_F3},
        {"Enter leaves", 0, 0, "Enter", "ABCD", KEY_ENTER},
        {"Enter as F10", 0, ST_ENTER_IS_F10, "Enter", "ABCD", KEY_F10},
        {"Alt-D ends", 0, 0, "AltD", "ABCD", KEY_ALT_D},
        {"up and down leave", 0, 0, "Down", "ABCD", KEY_DOWN},
        {"other keys ignored", 0, 0, "F3 F9 Esc", "ABCD", KEY_ESC},
        {"value right-justified", OPT_VALUE_RIGHT, 0, "CtrlEnd Del Tab", " ABC", KEY_TAB},
        {"full width keeps blanks", OPT_FULL_WIDTH, 0, "\"X\" Tab", "X   ", KEY_TAB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the script before may have left in the library, so that the rows do not
        // depend on their order.
        formtest::reset_library_states();
        FieldSpec spec;
        spec.width = 4;
        spec.value = "ABCD";
        // One letter shorter than the field, so that Alt-E also shows how the rest is filled: DEF
        // and a NUL.
        spec.default_text = "DEF";
        spec.original = "ORIG";
        spec.options = c.options;
        spec.state = c.state;
        auto f = make_field(spec);
        EXPECT_EQ(edit(*f, c.keys), c.key);
        // Compared as bytes, to check the fill behind the text as well: NULs as a rule, blanks
        // under OPT_FULL_WIDTH.
        EXPECT_EQ(value_bytes(*f), c.value);
    }
}

// The place comes from the defaults of FieldSpec. The cursor checks below find it at row 5,
// columns 10 to 13.
FieldSpec abcd() {
    FieldSpec spec;
    spec.width = 4;
    spec.value = "ABCD";
    return spec;
}

TEST_F(Editor, CursorFollowsEachKeyAndShowsInsertMode) {
    auto f = make_field(abcd());
    // No key in the script leaves the field, so the edit ends when the script runs out, which
    // gives -1099.
    EXPECT_EQ(edit(*f, "Right Right Ins \"X\" CtrlEnd CtrlHome Ins"), -1099);
    // 0 is the normal shape and 1 that of insert mode. The two Ins keys in the script cancel each
    // other.
    EXPECT_EQ(kit::kit_cursor_current_shape(), 0);
    std::vector<std::pair<int, int>> cursors;
    for (const auto& sc : log().screens) cursors.emplace_back(sc.cursor_row, sc.cursor_col);
    // One place for each key read, taken before the key acts: seven keys and the read that found
    // the script empty make eight. Right goes from 10 to 11 and 12, Ins stays, the inserted X
    // moves on to 13, CtrlEnd is there already, and CtrlHome returns to 10.
    std::vector<std::pair<int, int>> want = {{5, 10}, {5, 11}, {5, 12}, {5, 12}, {5, 13}, {5, 13}, {5, 10}, {5, 10}};
    EXPECT_EQ(cursors, want);
    EXPECT_EQ(log().screens.back().at(5, 10, 4), "ABXC");

    auto g = make_field(abcd());
    EXPECT_EQ(edit(*g, "Ins"), -1099);
    EXPECT_EQ(kit::kit_cursor_current_shape(), 1);
    auto h = make_field(abcd());
    EXPECT_EQ(edit(*h, "Ins Tab"), KEY_TAB);
    EXPECT_EQ(kit::kit_cursor_current_shape(), 0) << "leaving the pass sets the normal shape";
}

TEST_F(Editor, ChangedAgainstTheOriginal) {
    FieldSpec spec = abcd();
    spec.original = "ABCD";
    auto f = make_field(spec);
    EXPECT_EQ(edit(*f, "Tab"), KEY_TAB);
    EXPECT_FALSE(f->state & ST_CHANGED);
    EXPECT_EQ(edit(*f, "\"Z\" Tab"), KEY_TAB);
    EXPECT_TRUE(f->state & ST_CHANGED);
    // The mark is worked out from the text when the edit ends and is no record of typing: Alt-R
    // brings back ABCD, equal to the original, so ST_CHANGED is cleared again.
    EXPECT_EQ(edit(*f, "AltR Tab"), KEY_TAB);
    EXPECT_FALSE(f->state & ST_CHANGED);
}

TEST_F(Editor, NationalLettersOfTheLanguage) {
    // The keys are character codes in decimal, the values the same codes in hexadecimal: #155 is
    // 0x9b. Codes foreign to the language are ignored. Under "no" 132 and 148 drop out, under "sv"
    // 155 and 157, while "us" and "he" keep just the plain letter.
    struct Case {
        const char* lang;
        const char* keys;
        const char* value;
    } cases[] = {
        {"no", "#155 #134 #143 #145 #146 #157 #132 #148", "\x9b\x86\x8f\x91\x92\x9d"},
        {"sv", "#132 #134 #142 #143 #148 #153 #155 #157", "\x84\x86\x8e\x8f\x94\x99"},
        {"us", "#155 #132 \"a\"", "a"},
        {"he", "#155 #132 \"a\"", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        ::setenv("QPT_LANG", c.lang, 1);
        // The settings have to be read again after the variable has changed, and the language
        // index is stored after the reset, so that it is in place when the edit begins.
        qpt::reload_settings();
        formtest::reset_library_states();
        scr::store_lang_index();
        FieldSpec spec;
        // As wide as the longest script has letters. A letter missing from the value was therefore
        // refused and did not merely run out of room.
        spec.width = 8;
        auto f = make_field(spec);
        EXPECT_EQ(edit(*f, std::string(c.keys) + " Tab"), KEY_TAB);
        EXPECT_EQ(formtest::value_text(*f), c.value);
    }
}

TEST_F(Editor, KeyHelpLineByHelpAndChoices) {
    struct Case {
        const char* help;
        bool choices;
        std::uint16_t state;
        const char* line;
    } cases[] = {
        {"F.HLP", true, 0, "Alt-H Help  F8 Choice Help"},
        {"F.HLP", false, 0, "Alt-H Help"},
        {"", true, 0, "F8 Choice Help"},
        {"", false, 0, ""},
        {"F.HLP", true, ST_NO_KEY_HELP, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        formtest::reset_library_states();
        FieldSpec spec = abcd();
        spec.value = "";  // a blank text needs no choice to match
        spec.help = c.help;
        spec.state = c.state;
        auto f = make_field(spec);
        // An empty choice window is enough: the hint for F8 depends on its presence, not on what
        // it holds.
        if (c.choices) f->choices = std::make_unique<choice_window>();
        EXPECT_EQ(edit(*f, "Tab"), KEY_TAB);
        std::string bottom = log().screens.at(0).text[24];
        EXPECT_EQ(bottom.substr(0, std::string(c.line).size()), c.line);
        // The rest of the row has to be blank, so that a hint too many fails as well. For an empty
        // line this checks the whole row.
        EXPECT_EQ(bottom.find_first_not_of(' ', std::string(c.line).size()), std::string::npos);
        EXPECT_EQ(kit::kit_screen_row_text(24), std::string(80, ' ')) << "the line goes when the edit ends";
    }
}

TEST_F(Editor, PendingMessageShownWhenTheEditStarts) {
    auto f = make_field(abcd());
    f->message = MSG_ENTRY_REQUIRED;
    f->options |= OPT_MESSAGE_PENDING;
    // Esc answers the message and does not reach the field, where it would end the edit with
    // KEY_ESC. Tab is the first key the field itself gets.
    EXPECT_EQ(edit(*f, "Esc Tab"), KEY_TAB);
    EXPECT_FALSE(f->options & OPT_MESSAGE_PENDING);
    auto screens = log().screens;
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[0].at(24, 1, 14), "Entry required");
    // The second key read has the cursor back in the first column of the field.
    EXPECT_EQ(screens[1].cursor_row, 5);
    EXPECT_EQ(screens[1].cursor_col, 10);
}

}  // namespace

namespace {

using formtest::FieldSpec;
using formtest::make_field;
using namespace scr;
using namespace kit;

// A page of fields at the given places.
struct Page {
    // owned keeps the fields alive, and table holds the same fields in the same order as the plain
    // pointers that the library takes. Growing owned moves the unique_ptrs but not the fields, so
    // the pointers in table stay good.
    std::vector<std::unique_ptr<screen_field>> owned;
    std::vector<screen_field*> table;
    void add(int row, int col, const std::string& value = "", std::uint16_t options = 0, int width = 4) {
        FieldSpec s;
        s.row = row;
        s.col = col;
        s.width = width;
        s.value = value;
        s.options = options;
        owned.push_back(make_field(s));
        table.push_back(owned.back().get());
    }
    // Good until the next add, which may move the table.
    screen_field** fields() { return table.data(); }
    int count() const { return static_cast<int>(table.size()); }
};

TEST(NearestField, MovesOverALayout) {
    // Two rows of two fields, and below them field 4 alone at column 20, midway between the
    // columns 10 and 30. Up from it is a tie that goes to the lower index, 2. Down from it wraps
    // to the top row, where the tie gives 0. Left and right wrap within a row, so field 4 stays
    // where it is.
    Page p;
    p.add(2, 10);
    p.add(2, 30);
    p.add(4, 10);
    p.add(4, 30);
    p.add(6, 20);
    struct Case {
        int from, direction, to;
    } cases[] = {
        {0, NEAREST_DOWN, 2}, {4, NEAREST_UP, 2},   {4, NEAREST_DOWN, 0},  {0, NEAREST_UP, 4},
        {2, NEAREST_UP, 0},   {3, NEAREST_UP, 1},   {0, NEAREST_RIGHT, 1}, {1, NEAREST_RIGHT, 0},
        {0, NEAREST_LEFT, 1}, {3, NEAREST_LEFT, 2}, {4, NEAREST_LEFT, 4},  {4, NEAREST_RIGHT, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearest_field(p.fields(), p.count(), c.from, c.direction), c.to)
            << "from " << c.from << " direction " << c.direction;
    // With a count of 1 the other fields of the table are out of reach, and the move ends where it
    // began.
    EXPECT_EQ(nearest_field(p.fields(), 1, 0, NEAREST_DOWN), 0);
}

TEST(IsEditKey, EndsTheFirstKeyState) {
    for (int key :
         {8,   9,   13,  27,  -119, -117, -116, -115, -87, -83, -82, -79, -77, -75, -73,      -72,      -71,     -68,
          -48, -45, -38, -35, -33,  -32,  -31,  -25,  -24, -22, -21, -19, -18, -15, int{'a'}, int{' '}, int{'~'}})
        EXPECT_EQ(is_edit_key(key), 1) << key;
    // '~' is 126 and still accepted above, so 127 is the first code past the printable characters.
    for (int key : {-66, -37, -59, -67, 0, 127, 10}) EXPECT_EQ(is_edit_key(key), 0) << key;
}

class FormRunner : public formtest::FormTest {
protected:
    // Runs the page from index with the keys: the key returned (-1099 when
    // the script ran out) and the index left.
    int run(Page& p, const std::string& keys, int& index) {
        start(keys);
        try {
            return run_form(p.fields(), index, p.count(), 1);
        } catch (const qpt::ProgramExit& e) {
            // The end of the script arrives as a ProgramExit. Its code 99 becomes -1000 - 99 =
            // -1099, which keeps it apart from the key codes.
            return -1000 - e.code;
        }
    }
    // The field the cursor was in at each key read, as its index on the
    // page (-1 when none).
    std::vector<int> cursor_fields(Page& p) {
        std::vector<int> out;
        for (const auto& sc : log().screens) {
            // Stays -1 when the cursor is outside the fields, as it takes both the row and a
            // column between the first and the last of a field to match.
            int found = -1;
            for (int i = 0; i < p.count(); ++i)
                if (p.table[i]->window.first_row == sc.cursor_row && p.table[i]->window.first_col <= sc.cursor_col &&
                    sc.cursor_col <= p.table[i]->window.last_col)
                    found = i;
            out.push_back(found);
        }
        return out;
    }
};

TEST_F(FormRunner, TabWrapsAndDisplayOnlyFieldsArePassed) {
    Page p;
    p.add(2, 10, "RO", OPT_DISPLAY_ONLY);
    p.add(3, 10, "A");
    p.add(4, 10, "RO", OPT_DISPLAY_ONLY);
    p.add(5, 10, "B");
    p.add(6, 10, "RO", OPT_DISPLAY_ONLY);
    int index = 1;
    EXPECT_EQ(run(p, "Tab Tab ShiftTab ShiftTab End Home Esc", index), KEY_ESC);
    // The display-only fields 0, 2 and 4 do not appear. Tab goes from 1 to 3 and wraps to 1,
    // ShiftTab wraps back to 3 and returns to 1, and End and Home stop at the outermost editable
    // fields, 3 and 1.
    EXPECT_EQ(cursor_fields(p), (std::vector<int>{1, 3, 1, 3, 1, 3, 1}));
    EXPECT_EQ(index, 1);
}

TEST_F(FormRunner, FieldsDrawnInTheirAttributes) {
    Page p;
    p.add(2, 10, "RO", OPT_DISPLAY_ONLY);
    p.add(3, 10, "A");
    p.add(4, 10, "B");
    int index = 1;
    EXPECT_EQ(run(p, "Esc", index), KEY_ESC);
    const auto screens = log().screens;
    const auto& sc = screens.at(0);
    // Three looks on one page: 43 for a display-only field, 47 for the field being edited, 46 for
    // an editable field that waits.
    EXPECT_EQ(sc.attr[2][10], kit_attribute_byte(43));
    EXPECT_EQ(sc.attr[3][10], kit_attribute_byte(47));
    EXPECT_EQ(sc.attr[4][10], kit_attribute_byte(46));
    EXPECT_EQ(sc.at(2, 10, 4), "RO  ");
    EXPECT_EQ(kit_screen_attr(3, 10), kit_attribute_byte(46)) << "a field left is drawn as a field again";
}

TEST_F(FormRunner, UpAndDownOverDisplayOnlyFieldsEndOnTheEditableOne) {
    // Down from the editable field reaches the display-only field below, and
    // from there Down and Up go round the two display-only fields for ever.
    Page p;
    p.add(12, 70, "E");
    p.add(12, 10, "RO", OPT_DISPLAY_ONLY);
    p.add(14, 10, "RO", OPT_DISPLAY_ONLY);
    for (const char* keys : {"Down Esc", "Up Esc"}) {
        int index = 0;
        EXPECT_EQ(run(p, keys, index), KEY_ESC);
        // The runner has to notice the circle and return to the starting field. Both keys are read
        // there, and the Esc getting through shows that the move came to an end.
        EXPECT_EQ(cursor_fields(p), (std::vector<int>{0, 0})) << keys;
    }
}

TEST_F(FormRunner, DisplayOnlyPageHidesTheCursorAndTakesOnlyPageKeys) {
    Page p;
    p.add(2, 10, "RO", OPT_DISPLAY_ONLY);
    p.add(3, 10, "RO", OPT_DISPLAY_ONLY);
    for (const char* end : {"PgDn", "PgUp", "F10", "Esc"}) {
        int index = 1;
        int want = std::string(end) == "PgDn"   ? KEY_PGDN
                   : std::string(end) == "PgUp" ? KEY_PGUP
                   : std::string(end) == "F10"  ? KEY_F10
                                                : KEY_ESC;
        // The typed x, Tab, Enter and Alt-D are swallowed: they neither change a value nor move
        // the index nor end the page. The key at the end of the script is the one returned.
        EXPECT_EQ(run(p, std::string("\"x\" Tab Enter AltD ") + end, index), want);
        EXPECT_EQ(index, 1);
        EXPECT_TRUE(kit_cursor_visible());
        EXPECT_EQ(formtest::value_text(*p.table[1]), "RO");
    }
    int index = 0;
    // The script runs out while the page still waits, so the exception leaves before the cursor is
    // shown again. That makes the hidden cursor visible to the check below.
    EXPECT_EQ(run(p, "Tab", index), -1099);
    EXPECT_FALSE(kit_cursor_visible());
}

TEST_F(FormRunner, PageCheckStopsOnABlankRequiredField) {
    Page p;
    p.add(2, 10, "A");
    p.add(3, 10, "", OPT_REQUIRED);
    // Blank and required too, but display-only: the check has to pass over it, since the operator
    // could not fill it in.
    p.add(4, 10, "", OPT_REQUIRED | OPT_DISPLAY_ONLY);
    int index = 0;
    // The first F10 starts the check, which stops at field 1 with a message. Esc answers it, Z
    // goes into the field that the check moved to, and the second F10 passes. That makes four key
    // reads.
    EXPECT_EQ(run(p, "F10 Esc \"Z\" F10", index), KEY_F10);
    EXPECT_EQ(index, 1);
    auto screens = log().screens;
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(screens[1].at(24, 1, 14), "Entry required");
    EXPECT_EQ(screens[2].cursor_row, 3);
    EXPECT_EQ(formtest::value_text(*p.table[1]), "Z");
}

TEST_F(FormRunner, ResetsAskFirst) {
    Page p;
    p.add(2, 10, "A");
    int index = 0;
    // Each reset asks before it ends the page. "n" to the first question goes back to the field,
    // and "y" to the second returns the key itself.
    EXPECT_EQ(run(p, "AltD \"n\" AltO \"y\"", index), KEY_ALT_O);
    auto screens = log().screens;
    ASSERT_EQ(screens.size(), 4u);
    const std::string defaults = "All fields will be set to defaults.  Are you sure? (Y/N)";
    const std::string originals = "All fields will be set to original strings.  Are you sure? (Y/N)";
    EXPECT_EQ(screens[1].at(24, 1, defaults.size()), defaults);
    EXPECT_EQ(screens[3].at(24, 1, originals.size()), originals);
    // The answer is taken in capitals as well.
    EXPECT_EQ(run(p, "AltD \"Y\"", index), KEY_ALT_D);
}

TEST_F(FormRunner, KeysThatEndThePage) {
    Page p;
    p.add(2, 10, "A", OPT_END_ALT_P | OPT_END_ALT_L | OPT_END_ALT_S | OPT_END_ALT_Y);
    // The bits that let a key end the page lie in two words: these in state, the four Alt keys
    // above in options. Page::add passes options alone, so state is set afterwards.
    p.table[0]->state = ST_END_ALT_F | ST_END_SHIFT_F1 | ST_END_SHIFT_F2 | ST_END_SHIFT_F3 | ST_END_SHIFT_F4;
    // In the last row F3 is ignored, and the moves lead back to the only field there is, so F10 is
    // the first key to end the page.
    struct Case {
        const char* keys;
        int key;
    } cases[] = {{"AltP", KEY_ALT_P},
                 {"AltL", KEY_ALT_L},
                 {"AltF", KEY_ALT_F},
                 {"AltS", KEY_ALT_S},
                 {"AltY", KEY_ALT_Y},
                 {"ShiftF1", KEY_SHIFT_F1},
                 {"ShiftF4", KEY_SHIFT_F4},
                 {"PgDn", KEY_PGDN},
                 {"PgUp", KEY_PGUP},
                 {"Esc", KEY_ESC},
                 {"F3 Up Down CtrlLeft Tab F10", KEY_F10}};
    for (const Case& c : cases) {
        int index = 0;
        EXPECT_EQ(run(p, c.keys, index), c.key) << c.keys;
    }
}

}  // namespace
