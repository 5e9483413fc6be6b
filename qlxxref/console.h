// The cross-reference program's console: cursor placement and screen clearing
// by ANSI escape sequences, and plain text, all on standard output so that the
// escapes and the phases' messages reach the console in the order written.
// Standard output is buffered (a few writes a run, not several a drawing) and
// flushed where a user must see what was written: at each phase's heading,
// before the dialogue reads an answer, at a fatal end and at the run's end.
#pragma once

#include <cstdio>

namespace qlx {

struct ConsoleState {
    std::FILE* out = stdout;
};

ConsoleState& console_state();

constexpr int CONSOLE_ROWS = 25;
constexpr int CONSOLE_COLS = 80;

// ESC [row;colH for rows 0..24 and columns 0..79, else the error text.
void CURSET(int row, int column);
void put_text(const char* text);
// CURSET and put_text, then the console is flushed.
void print_at(int row, int column, const char* text);
void clear_screen();

}  // namespace qlx
