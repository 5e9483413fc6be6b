// Lettered menus read from a menu file of the description directory.
//
// A menu file ("<dir>\m_scrNNN.dsc") holds comma-separated lines: an H line
// per menu (number 0..49, title, flags, window geometry, first choice row,
// letter column, help name), its O lines (the choices, one a row from the
// first choice row) and its L lines (texts at a row and column). Lines
// beginning with '*' are comments; blank lines are skipped. Two commas in a
// row separate like one, so an empty field is not counted. Every fault in the
// file is fatal: the message waits for Esc and the program ends with code 1.
//
// show_menu shows one menu: the texts on a background window over the whole
// screen, the choice letters A, B, C ... in a pick menu run on the menu key
// table (cursor keys, Enter, Esc, Alt-H help, Alt-K key help, Alt-X shell).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace plotq {

constexpr int MENU_TABLE_SIZE = 50;
constexpr int MENU_MIN_CHOICES = 2;     // the letter files cover 2..20 choices
constexpr int MENU_MAX_CHOICES = 20;
constexpr int MENU_LINE_MAX = 255;      // a longer line is read as several lines
constexpr int MENU_KEY_TABLE_SIZE = 10;

// Flags of a menu's H line.
constexpr unsigned MENU_TITLE_INSIDE = 0x0001;   // title on the window's top row, not above it
// Flags of show_menu.
constexpr unsigned MENU_KEEP = 0x0001;           // leave the menu on the screen afterwards
constexpr unsigned MENU_NOBORDER = 0x0002;

// Attribute codes of the menus.
constexpr int MENU_ATTR = kit::ATTR_LTXT;
constexpr int MENU_BORDER_ATTR = kit::ATTR_LBDR;
constexpr int MENU_LETTER_ATTR = kit::ATTR_LCMD;
constexpr int MENU_HIGHLIGHT_ATTR = 52;

// One O line (a choice) or L line (a text) of a menu.
struct menu_item {
    std::string text;
    std::int16_t row = 0;
    std::int16_t col = 0;
};

struct menu_record {
    bool has_title = false;
    std::string title;
    std::uint16_t flags = 0;
    std::int16_t top_row = 0;
    std::int16_t height = 0;
    std::int16_t left_col = 0;
    std::int16_t width = 0;
    std::int16_t first_choice_row = 0;
    std::int16_t choice_col = 0;
    bool has_help_name = false;
    std::string help_name;
    std::uint16_t choice_count = 0;
    std::vector<menu_item> items;   // the choices first, then the texts, in file order
};

struct MenuState {
    std::array<std::unique_ptr<menu_record>, MENU_TABLE_SIZE> menu_table;
    // choice_letter_files[n - 2] holds the letters of a menu of n choices.
    std::array<kit::KitMemFile*, MENU_MAX_CHOICES - 1> choice_letter_files{};
    kit::KitWindow background;   // the whole screen: titles and texts
    kit::KitWindow menu_window;  // the frame of the menu shown last
    bool key_table_built = false;
    kit::KitKeyTable* menu_key_table = nullptr;
    bool own_key_table = false;   // made here, not the table current when it could not be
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
