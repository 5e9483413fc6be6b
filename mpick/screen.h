// The selection screen: every found module file as a short name in a grid of
// 21 rows by 10 columns, 210 a page, a cursor over them, choices singly or by
// job, ring, PCU or module, and F10 or Esc to end. Also the writers on the
// whole-screen window that the program uses for its title and bottom rows.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "mpick/modules.h"

namespace mpick {

constexpr int PAGE_ROWS = 21;
constexpr int PAGE_COLUMNS = 10;
constexpr int PAGE_ITEMS = PAGE_ROWS * PAGE_COLUMNS;
constexpr int ITEM_PITCH = 7;  // columns from one item to the next
constexpr int ITEM_FIRST_COLUMN = 3;

// Attribute codes of the screen.
constexpr int ATTR_SCREEN_TEXT = kit::ATTR_LTXT;
constexpr int ATTR_SCREEN_VALUE = kit::ATTR_LTXTE;
constexpr int ATTR_ITEM = kit::ATTR_LDYNI;
constexpr int ATTR_ITEM_CURSOR = kit::ATTR_LDYNA;
constexpr int ATTR_ITEM_SELECTED = kit::ATTR_LDYNIS;
constexpr int ATTR_ITEM_SELECTED_CURSOR = kit::ATTR_LDYNAS;

enum SelectionMode : int { MODE_JOB = 0, MODE_RING = 1, MODE_PCU = 2, MODE_MODULE = 3 };

inline constexpr const char* HELP_FILE = "MPK000.HLP";

// Runs the screen on the list: 1 after Esc or for an empty list, 0 after F10
// once the chosen entries are in the tree. The start directory is not used.
int select_modules(std::FILE* log, AllmodList& list, ModuleNode& root, const std::string& start_dir,
                   kit::KitWindow& window);

// Says each directory the scan could not read on the message line, one
// after the other (each until Esc), before the selection screen runs.
void say_unreadable_directories(const std::vector<std::string>& dirs, const std::string& start_dir);

// Draws items from..to (on the shown page), the cursor item in the cursor
// attributes, and leaves the window cursor on the cursor item.
void draw_module_page(kit::KitWindow& window, const AllmodList& list, int from, int to, int cursor);

// The text of an item: the found name without its extension, at most one
// column pitch wide so it never covers its right-hand neighbour.
std::string item_text(const AllmodEntry& entry);

void show_selection_mode(int mode);
void show_page_number(int page, int count);

// Flips the selected flag of every entry matching the key entry in the mode:
// all (JOB), same first character (RING), same first three (PCU), same whole
// file name (MODULE).
void toggle_matching(int mode, const AllmodEntry& key, AllmodList& list);

// Writers on the whole-screen window (x: column 0-79, y: row 0-24).
void put_cursor(int x, int y);
int cursor_x();
int cursor_y();
void clear_whole_screen();
void set_text_attr(int code, int mode);
void put_string(const char* text);
void put_number(int value, int width);
void put_blanks(int fill, int count);
void clear_to_row_end();
void clear_row(int y);

}  // namespace mpick
