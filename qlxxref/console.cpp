/*
 * Writes text, cursor moves and screen clears to the one stream held in console_state(); callers
 * place the cursor first, and only print_at flushes.
 */
#include "qlxxref/console.h"

namespace qlx {

ConsoleState& console_state() {
    static ConsoleState s;
    return s;
}

void CURSET(int row, int column) {
    std::FILE* out = console_state().out;
    if (row < 0 || row >= CONSOLE_ROWS || column < 0 || column >= CONSOLE_COLS) {
        // The cursor stays where it was, and print_at still writes its text there.
        std::fputs("\n CURSET:  Invalid row or column setting.\n", out);
    } else {
        std::fprintf(out, "\x1b[%d;%dH", row, column);
    }
}

void put_text(const char* text) {
    std::FILE* out = console_state().out;
    std::fputs(text, out);
}

void print_at(int row, int column, const char* text) {
    CURSET(row, column);
    put_text(text);
    // A phase's heading is shown at once, whatever the buffering.
    std::fflush(console_state().out);
}

void clear_screen() {
    std::FILE* out = console_state().out;
    std::fputs("\x1b[2J", out);
}

}  // namespace qlx
