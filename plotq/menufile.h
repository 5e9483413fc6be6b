// The menu file of the print queue's lettered menus: its records and its
// reader.
//
// A menu file ("<dir>\m_scrNNN.dsc") holds comma-separated lines: an H line
// per menu (number 0..49, title, flags, window geometry, first choice row,
// letter column, help name), its O lines (the choices, one a row from the
// first choice row) and its L lines (texts at a row and column). Lines
// beginning with '*' are comments; blank lines are skipped. Two commas in a
// row separate like one, so an empty field is not counted. Every fault in the
// file is fatal: the message waits for Esc and the program ends with code 1.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plotq {

constexpr int MENU_TABLE_SIZE = 50;
constexpr int MENU_LINE_MAX = 255;  // a longer line is read as several lines

// Flags of a menu's H line.
constexpr unsigned MENU_TITLE_INSIDE = 0x0001;  // title on the window's top row, not above it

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
    std::vector<menu_item> items;  // the choices first, then the texts, in file order
};

// The menus by number; a number the file does not define is empty.
using MenuTable = std::array<std::unique_ptr<menu_record>, MENU_TABLE_SIZE>;

// Reads every menu of the file number in dir into the table (a menu read
// again replaces the older one). Ends the program (exit code 1) on every fault.
void read_menu_file(const char* dir, int file_number, MenuTable& table);

// Shows the message as a fatal one (it waits for Esc) and ends the program
// with exit code 1: the end of every menu fault, in the file or when shown.
[[noreturn, gnu::format(printf, 1, 2)]] void menu_fatal(const char* format, ...);

}  // namespace plotq
