// The print queue's lettered menus on the screen, read from a menu file of
// the description directory (plotq/menufile.h).
//
// show_menu shows one menu: the texts on a background window over the whole
// screen, the choice letters A, B, C ... in a pick menu run on the menu key
// table (cursor keys, Enter, Esc, Alt-H help, Alt-K key help, Alt-X shell).
#pragma once

#include <array>

#include "kit/kit.h"
#include "plotq/menufile.h"

namespace plotq {

constexpr int MENU_MIN_CHOICES = 2;  // the letter files cover 2..20 choices
constexpr int MENU_MAX_CHOICES = 20;
constexpr int MENU_KEY_TABLE_SIZE = 10;

// Flags of show_menu.
constexpr unsigned MENU_KEEP = 0x0001;  // leave the menu on the screen afterwards
constexpr unsigned MENU_NOBORDER = 0x0002;

// Attribute codes of the menus.
constexpr int MENU_ATTR = kit::ATTR_LTXT;
constexpr int MENU_BORDER_ATTR = kit::ATTR_LBDR;
constexpr int MENU_LETTER_ATTR = kit::ATTR_LCMD;
constexpr int MENU_HIGHLIGHT_ATTR = 52;

struct MenuState {
    MenuTable menu_table;
    // choice_letter_files[n - 2] holds the letters of a menu of n choices.
    std::array<kit::KitMemFile*, MENU_MAX_CHOICES - 1> choice_letter_files{};
    kit::KitWindow background;   // the whole screen: titles and texts
    kit::KitWindow menu_window;  // the frame of the menu shown last
    bool key_table_built = false;
    kit::KitKeyTable* menu_key_table = nullptr;
    bool own_key_table = false;  // made here, not the table current when it could not be
};

// The module's state, so a test can start from a fresh one.
MenuState& menu_state();
void reset_menu_state();

// Makes dir the help directory, puts the background window on the screen and
// reads every menu of the file number into the menu table. Ends the program
// (exit code 1) on every fault.
void load_menu_file(const char* dir, int file_number);

// Shows the menu and runs it until Enter or Esc: 'A' plus the chosen row,
// or 27 for Esc. A menu number outside the table, one not defined, or one
// with fewer than 2 or more than 20 choices ends the program.
int show_menu(int menu_number, unsigned flags);

// Puts the menu window on the screen.
void show_menu_window();

}  // namespace plotq
