/*
 * Shows one lettered menu at a time and turns the user's pick into a letter code. load_menu_file
 * must run before show_menu: it fills the menu table, the background window and the letter files
 * in the shared MenuState. Titles and texts are written on the background window, while the frame
 * and the letters have windows of their own and are taken down separately. Faults go to
 * menu_fatal, which ends the program, so the code behind each check relies on it having passed.
 */
#include "plotq/menu.h"

#include <memory>
#include <string>

#include "screenlib/help.h"
#include "screenlib/keyline.h"
#include "screenlib/keyroutines.h"

namespace plotq {
namespace {

// One file for each number of choices, a letter to a row: the file for 3 choices holds A, B and C
// and sits at index 1.
void make_letter_files() {
    MenuState& s = menu_state();
    for (int n = MENU_MIN_CHOICES; n <= MENU_MAX_CHOICES; ++n) {
        kit::KitMemFile* mf = kit::mf_def(n, 1);
        if (!mf) menu_fatal("(1) mf_def error _wn_err=%d", kit::_wn_err());
        s.choice_letter_files[static_cast<size_t>(n - MENU_MIN_CHOICES)] = mf;
        for (int k = 0; k < n; ++k) {
            const char letter[2] = {static_cast<char>('A' + k), '\0'};
            if (kit::mf_rowrpl(mf, k, letter) != 1) menu_fatal("(1) mf_rwrpl error _wn_err=%d", kit::_wn_err());
        }
    }
}

void write_on_background(int row, int col, const std::string& text) {
    kit::KitWindow& bg = menu_state().background;
    kit::kit_cursor_set(bg, row, col);
    // Printed through a format of its own, so a percent sign in a menu text stays plain text.
    kit::kit_window_printf(bg, "%s", text.c_str());
}

// The row above a menu whose title stands outside it, blanked over its width.
void blank_title_row(const menu_record& menu) {
    kit::kit_fill_row(menu_state().background, menu.top_row - 1, menu.left_col, ' ', 0, menu.width, 6);
}

// The help windows leave the screen cursor where they were: put it back on
// the highlighted choice.
int menu_help_key(kit::KitEvent& ev) {
    scr::field_help_key(ev);
    kit::kit_cursor_restore(*ev.window);
    return 1;
}

int menu_key_help_key(kit::KitEvent& ev) {
    scr::key_help_key(ev);
    kit::kit_cursor_restore(*ev.window);
    return 1;
}

void build_key_table() {
    MenuState& s = menu_state();
    // Set before the table is made, so a failed creation is not tried again at the next menu.
    s.key_table_built = true;
    kit::KitKeyTable* t = kit::kit_key_table_create(MENU_KEY_TABLE_SIZE);
    if (!t) {
        // The table current at this moment stands in. own_key_table stays false, so
        // reset_menu_state will not free a table that belongs to others.
        s.menu_key_table = kit::kit_key_table_current();
        return;
    }
    s.own_key_table = true;
    s.menu_key_table = t;
    // The ten bindings from here on use up MENU_KEY_TABLE_SIZE; another key needs a larger size.
    kit::kit_key_bind(t, kit::KEY_UP, kit::kit_view_line_up);
    kit::kit_key_bind(t, kit::KEY_DOWN, kit::kit_view_line_down);
    kit::kit_key_bind(t, kit::KEY_HOME, kit::kit_view_home_step);
    kit::kit_key_bind(t, kit::KEY_END, kit::kit_view_end_step);
    kit::kit_key_bind(t, kit::KEY_ENTER, kit::kit_key_select);
    kit::kit_key_bind(t, kit::KEY_ESC, kit::kit_key_escape);
    kit::kit_key_bind(t, kit::KEY_ALT_K, menu_key_help_key);
    kit::kit_key_bind(t, kit::KEY_ALT_X, scr::shell_key_action);
    kit::kit_key_bind(t, kit::KEY_ALT_H, menu_help_key);
    kit::kit_key_bind(t, kit::KIT_KEY_DEFAULT, kit::kit_key_default_action);
}

// Lets the unique_ptr in show_menu give the pick menu back to the kit on return.
struct PickMenuFree {
    void operator()(kit::KitPickMenu* pm) const { kit::kit_pick_menu_free(pm); }
};

}  // namespace

MenuState& menu_state() {
    static MenuState state;
    return state;
}

void reset_menu_state() {
    MenuState& s = menu_state();
    // The kit's objects are held by plain pointers, so they must be freed before the assignment
    // below overwrites them.
    for (kit::KitMemFile*& mf : s.choice_letter_files) kit::kit_mf_free(mf);
    if (s.own_key_table) kit::kit_key_table_free(s.menu_key_table);
    s = MenuState{};
}

void load_menu_file(const char* dir, int file_number) {
    MenuState& s = menu_state();
    scr::set_help_dir(dir);

    kit::KitWindow& bg = s.background;
    kit::kit_window_define(bg, 0, 0, kit::kit_screen_rows(), kit::kit_screen_cols(), MENU_ATTR, nullptr);
    // With the rest of the row blanked, a text would wipe others already standing to its right on
    // the same row.
    bg.options &= ~(kit::KIT_WOPT_SAVE_UNDER | kit::KIT_WOPT_CLEAR_EOL);
    kit::kit_window_show(bg);

    // Empties every slot, so no menu of an earlier file can be shown under a number the new file
    // lacks.
    for (auto& m : s.menu_table) m.reset();
    read_menu_file(dir, file_number, s.menu_table);
    make_letter_files();
}

void show_menu_window() { kit::kit_window_show(menu_state().menu_window); }

int show_menu(int menu_number, unsigned flags) {
    MenuState& s = menu_state();
    if (!s.key_table_built) build_key_table();
    if (menu_number < 0 || menu_number >= MENU_TABLE_SIZE) menu_fatal("Menu Number Out of Range");
    const menu_record* found = s.menu_table[static_cast<size_t>(menu_number)].get();
    if (!found) menu_fatal("Menu Number Not Defined");
    const menu_record& menu = *found;
    // Letter files exist for 2 to 20 choices only.
    if (menu.choice_count < MENU_MIN_CHOICES || menu.choice_count > MENU_MAX_CHOICES)
        menu_fatal("Menu Choice Count Out of Range");

    kit::KitWindow& w = s.menu_window;
    // A menu kept from the last call is drawn over, not blanked first.
    kit::kit_window_release(w);
    kit::kit_window_define(w, menu.top_row, menu.left_col, menu.height, menu.width, MENU_ATTR,
                           (flags & MENU_NOBORDER) ? nullptr : &kit::KIT_BORDER_SINGLE);
    w.border_attr = MENU_BORDER_ATTR;
    w.options &= ~(kit::KIT_WOPT_SAVE_UNDER | kit::KIT_WOPT_CLEAR_EOL);
    kit::kit_window_set_options(w, 1, 1);
    kit::kit_window_clear(w);
    show_menu_window();

    // A title above the menu lies outside the menu window, so hiding that window does not remove
    // it and its row is blanked separately.
    const bool title_above = menu.has_title && !(menu.flags & MENU_TITLE_INSIDE);
    if (menu.has_title) {
        if (title_above) blank_title_row(menu);
        // A title wider than the menu is cut to its width and starts at its left column.
        std::string title = menu.title;
        int width = menu.width > 0 ? menu.width : 0;
        if (static_cast<int>(title.size()) > width) title.resize(static_cast<size_t>(width));
        // Centres the title: 11 characters in a menu 40 wide at column 20 start at 20 + 29 / 2 =
        // 34.
        int col = menu.left_col + (width - static_cast<int>(title.size())) / 2;
        write_on_background(title_above ? menu.top_row - 1 : menu.top_row, col, title);
    }

    // The letters start one column left of choice_col, and the texts of the choices, placed by the
    // menu file reader, two columns right of it.
    std::unique_ptr<kit::KitPickMenu, PickMenuFree> pm(
        kit::kit_pick_menu_define(menu.first_choice_row, menu.choice_col - 1, menu.choice_count, 3, nullptr, nullptr,
                                  s.choice_letter_files[static_cast<size_t>(menu.choice_count - MENU_MIN_CHOICES)]));
    if (!pm) menu_fatal("Out of memory in menu definition");
    pm->window.attr = MENU_LETTER_ATTR;
    pm->highlight_attr = MENU_HIGHLIGHT_ATTR;
    pm->options |= kit::KIT_PICK_HIGHLIGHT | kit::KIT_PICK_LETTERS;

    for (const menu_item& item : menu.items) write_on_background(item.row, item.col, item.text);

    if (menu.has_help_name) scr::key_help_line("Alt-H,Help");
    // A menu without a help name passes null, so the name set for an earlier menu is not kept for
    // it.
    scr::set_current_help_name(menu.has_help_name ? menu.help_name.c_str() : nullptr);

    int code;
    {
        // The inner block ends this object as soon as the run is over, before the windows are
        // taken down.
        kit::ScopedKeyTable keys(s.menu_key_table);
        code = kit::kit_pick_menu_run(pm.get(), 0);
    }

    if (flags & MENU_KEEP) {
        // Freed below without taking the letters off the screen.
        kit::kit_window_release(pm->window);
    } else {
        // The letters go first, then the frame they stand in.
        kit::kit_pick_menu_hide(pm.get());
        kit::kit_window_hide(w);
        if (title_above) blank_title_row(menu);
    }
    // The current row counts from 0, so row 2 gives C. Any end of the run other than Esc counts as
    // a choice.
    return code == kit::KIT_EVENT_ESC ? kit::KEY_ESC : 'A' + pm->current;
}

}  // namespace plotq
