/*
 * Positions the cursor, clears the screen and writes text through one shared stream, flushing each
 * time so that a prompt without a line feed shows at once.
 */
#include "qlxxref/console.h"

namespace qlx {

ConsoleState& console_state() {
    static ConsoleState s;
    return s;
}

// A position out of range leaves the cursor alone, and print_at still writes its text, behind the
// error message.
void CURSET(int row, int column) {
    std::FILE* out = console_state().out;
    if (row < 0 || row >= CONSOLE_ROWS || column < 0 || column >= CONSOLE_COLS) {
        std::fputs("\n CURSET:  Invalid row or column setting.\n", out);
    } else {
        std::fprintf(out, "\x1b[%d;%dH", row, column);
    }
    std::fflush(out);
}

void put_text(const char* text) {
    std::FILE* out = console_state().out;
    std::fputs(text, out);
    std::fflush(out);
}

void print_at(int row, int column, const char* text) {
    CURSET(row, column);
    put_text(text);
}

void clear_screen() {
    std::FILE* out = console_state().out;
    std::fputs("\x1b[2J", out);
    std::fflush(out);
}

}  // namespace qlx
