// The file selector's list page: the working list in a bordered window below
// the selector's screens, one row per directory followed by its files in
// columns, with a cursor over the files for marking, paging and scrolling.
//
// The page is a grid of 16 rows by C slots over the list from its top node: a
// directory header takes a whole row, its files fill rows of C, and the next
// header starts a new row. The grid holds pointers into the working list and
// is rebuilt from the top node whenever the list changed.
#pragma once

#include <memory>
#include <string>

#include "kit/kit.h"
#include "screenlib/filelist.h"

namespace scr {

constexpr int PAGE_ROWS = 16;
constexpr int LIST_WINDOW_ROW = 6;
constexpr int LIST_WINDOW_COL = 1;
constexpr int LIST_WINDOW_HEIGHT = 18;
constexpr int LIST_WINDOW_WIDTH = 78;
constexpr int HEADER_BAR_WIDTH = 73;

// The page draws files in kit::ATTR_LDYNI, the file under the cursor in
// ATTR_LDYNA, selected files in ATTR_LDYNIS (ATTR_LDYNAS under the cursor),
// directory rows and border texts in ATTR_LTXT and its border in ATTR_LBDR.

// Kinds of paint_slot.
constexpr int PAINT_CURSOR = 0;
constexpr int PAINT_TOGGLE = 1;
constexpr int PAINT_DIRECTORY = 2;
constexpr int PAINT_PLAIN = 3;

// Computes the item width, columns, gap, margin and column positions from
// the name and extension parts shown: 1, or 0 when the tables cannot be made.
int compute_layout(int name_first, int name_count, int ext_first, int ext_count);

// The text of a file's item.
std::string make_item_text(const char* name);

// Defines and shows the list window with the title; a non-empty working list
// (taken from a caller's result list, turned into a working list here) is
// drawn from its head. 0, or -2 when memory runs out.
int open_list_page(const char* title);

// The key loop: KEY_F10, KEY_ESC, KEY_F1 or KEY_F2.
int file_select_keys(const std::string& default_pattern, int message_flag);

// Lets go of the page's windows and tables (the selector's end).
void close_list_page();

// Defines the cursor bar for this call's item width.
void define_cursor_bar();

struct ListPageState {
    // Layout.
    int item_width = 0;
    int columns = 0;
    int gap = 0;
    int margin = 0;
    int name_first = 0, name_count = 8, ext_first = 0, ext_count = 3;
    std::unique_ptr<short[]> positions;   // column positions, C entries
    std::unique_ptr<file_node*[]> slots;  // 16 x C
    // Page.
    file_node* last_shown = nullptr;
    int used = 0;                      // last filled slot + 1
    int cursor = 0;                    // cursor slot
    int saved_row = 0, saved_col = 0;  // the list window's cursor while the screens run
    // Windows.
    kit::KitWindow list;
    kit::KitWindow cursor_bar;
    kit::KitWindow header_bar;
    bool header_bar_made = false;
};

// The module's state, so a test can start from a fresh one.
ListPageState& list_page_state();
void reset_list_page_state();

}  // namespace scr
