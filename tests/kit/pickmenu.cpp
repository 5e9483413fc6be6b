// Pick menus run on a key table, as the lettered menus use them.
#include <gtest/gtest.h>

#include "kit/kit.h"

using namespace kit;

namespace {

// Seven entries are just enough for the seven bindings below; another key needs a larger table,
// since a full one refuses new keys. The default entry receives the keys not bound here, letters
// among them.
KitKeyTable* menu_table() {
    KitKeyTable* t = kit_key_table_create(7);
    kit_key_bind(t, KEY_UP, kit_view_line_up);
    kit_key_bind(t, KEY_DOWN, kit_view_line_down);
    kit_key_bind(t, KEY_HOME, kit_view_home_step);
    kit_key_bind(t, KEY_END, kit_view_end_step);
    kit_key_bind(t, KEY_ENTER, kit_key_select);
    kit_key_bind(t, KEY_ESC, kit_key_escape);
    kit_key_bind(t, KIT_KEY_DEFAULT, kit_key_default_action);
    return t;
}

KitMemFile* letters(int n) {
    KitMemFile* mf = mf_def(n, 1);
    for (int k = 0; k < n; ++k) {
        // Each row is a one-character string with its ending zero, so row k holds the letter k
        // places after "A".
        char t[2] = {static_cast<char>('A' + k), 0};
        mf_rowrpl(mf, k, t);
    }
    return mf;
}

struct MenuResult {
    int code;
    int current;
};

// Plays the scripted keys against a fresh menu of n letters and gives back how it ended and which
// row was current.
MenuResult run_menu(const std::string& keys, int n = 5) {
    kit_test_start(keys);
    KitKeyTable* t = menu_table();
    kit_key_table_set(t);
    KitMemFile* mf = letters(n);
    KitPickMenu* pm = kit_pick_menu_define(3, 9, n, 3, nullptr, nullptr, mf);
    pm->window.attr = 44;
    pm->highlight_attr = 52;
    pm->options |= KIT_PICK_HIGHLIGHT | KIT_PICK_LETTERS;
    // Braces evaluate from left to right, so current is read after the run has moved it. Both
    // values are copied out before the menu is freed.
    MenuResult r{kit_pick_menu_run(pm, 0), pm->current};
    kit_pick_menu_free(pm);
    kit_mf_free(mf);
    // Freed only after the run, which looks its keys up in this table. Freeing the current table
    // also leaves no table current.
    kit_key_table_free(t);
    return r;
}

}  // namespace

TEST(PickMenu, KeysMoveTheChoiceAndEnterOrEscEnd) {
    struct Case {
        const char* keys;
        int code, current;
    };
    // The menu has rows A to E, so the last index is 4. The letter "d" moves to index 3, while "z"
    // matches no row and leaves the choice at 0.
    const Case cases[] = {
        {"Enter", KIT_EVENT_SELECT, 0},          {"Down Down Enter", KIT_EVENT_SELECT, 2},
        {"Up Enter", KIT_EVENT_SELECT, 0},                                                 // no wrap at the top
        {"End Down Enter", KIT_EVENT_SELECT, 4},                                           // nor at the bottom
        {"End Home Enter", KIT_EVENT_SELECT, 0}, {"\"d\" Enter", KIT_EVENT_SELECT, 3},     // a letter moves there
        {"Down Esc", KIT_EVENT_ESC, 1},          {"\"z\" F3 Enter", KIT_EVENT_SELECT, 0},  // other keys do nothing
    };
    for (const Case& c : cases) {
        MenuResult r = run_menu(c.keys);
        EXPECT_EQ(r.code, c.code) << c.keys;
        EXPECT_EQ(r.current, c.current) << c.keys;
    }
}

TEST(PickMenu, DrawsLettersWithTheCurrentRowHighlighted) {
    kit_test_start();
    KitMemFile* mf = letters(3);
    // The rows are one letter wide in a menu three columns wide at column 9, so each letter stands
    // at column 10 with a blank on either side.
    KitPickMenu* pm = kit_pick_menu_define(3, 9, 3, 3, nullptr, nullptr, mf);
    ASSERT_NE(pm, nullptr);
    pm->window.attr = 44;
    pm->highlight_attr = 52;
    pm->options |= KIT_PICK_HIGHLIGHT;
    ASSERT_EQ(kit_pick_menu_show(pm), 1);
    EXPECT_EQ(kit_screen_row_text(3).substr(9, 3), " A ");
    EXPECT_EQ(kit_screen_row_text(5).substr(9, 3), " C ");
    EXPECT_EQ(kit_screen_attr(3, 10), kit_attribute_byte(52));
    EXPECT_EQ(kit_screen_attr(4, 10), kit_attribute_byte(44));
    int r, c;
    kit_screen_cursor_get(r, c);
    // Row and column are checked as one number: 3 * 100 + 10 puts the cursor on the letter of the
    // current row.
    EXPECT_EQ(r * 100 + c, 310);
    kit_pick_menu_hide(pm);
    EXPECT_EQ(kit_screen_row_text(3).substr(9, 3), "   ");
    kit_pick_menu_free(pm);
    kit_mf_free(mf);
    // A menu without rows is refused with a null pointer.
    EXPECT_EQ(kit_pick_menu_define(0, 0, 0, 3, nullptr, nullptr, nullptr), nullptr);
}
