// The virtual text screen: 25 x 80 cells of a code page byte and an
// attribute byte, and the screen cursor. No I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/windows.h"

namespace kit {

inline uint16_t make_cell(uint8_t ch, uint8_t attr) { return static_cast<uint16_t>(ch | (attr << 8)); }
inline uint8_t cell_char(uint16_t cell) { return static_cast<uint8_t>(cell & 0xFF); }
inline uint8_t cell_attr(uint16_t cell) { return static_cast<uint8_t>(cell >> 8); }

struct Screen {
    static constexpr int ROWS = KIT_SCREEN_ROWS;
    static constexpr int COLS = KIT_SCREEN_COLS;

    std::array<uint16_t, ROWS * COLS> cells{};
    int cursor_row = 0;
    int cursor_col = 0;
    bool cursor_visible = true;
    int cursor_shape = 0;     // 0 normal, 1 insert
    bool monochrome = false;  // video mode 7: drawn with the monochrome mapping

    Screen() { clear(0x07); }

    static bool inside(int row, int col) { return row >= 0 && row < ROWS && col >= 0 && col < COLS; }
    uint16_t at(int row, int col) const { return cells[row * COLS + col]; }
    // Writes outside the screen are dropped.
    void put(int row, int col, uint8_t ch, uint8_t attr) {
        if (inside(row, col)) cells[row * COLS + col] = make_cell(ch, attr);
    }
    void put_char(int row, int col, uint8_t ch) {
        if (inside(row, col)) cells[row * COLS + col] = make_cell(ch, cell_attr(at(row, col)));
    }
    void put_attr(int row, int col, uint8_t attr) {
        if (inside(row, col)) cells[row * COLS + col] = make_cell(cell_char(at(row, col)), attr);
    }
    void clear(uint8_t attr) { cells.fill(make_cell(' ', attr)); }
    void move_cursor(int row, int col) {
        cursor_row = row < 0 ? 0 : row >= ROWS ? ROWS - 1 : row;
        cursor_col = col < 0 ? 0 : col >= COLS ? COLS - 1 : col;
    }
    std::string row_text(int row) const {
        std::string s;
        for (int c = 0; c < COLS; ++c) s += static_cast<char>(cell_char(at(row, c)));
        return s;
    }
};

}  // namespace kit
