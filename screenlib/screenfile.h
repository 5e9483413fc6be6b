// Screens from screen-definition files: "i_scr%03d.dsc" in the description
// directory of the library settings, read in text mode, one screen of up to
// eight pages of H, F, L, W, C and R lines.
//
// Every problem in a file is shown on the message line (waiting for Esc) and
// the call gives -1; nothing of the screen stays cached and the file is
// closed on every return.
#pragma once

#include <cstdint>
#include <cstdio>

#include "screenlib/fields.h"

namespace scr {

constexpr int SCREEN_CACHED = 20;  // the screen was in the cache
constexpr int SCREEN_LOADED = 21;  // the screen was read now
constexpr int DSC_LINE_MAX = 256;  // a line with its line end is shorter
constexpr int DSC_EOF = 4;         // read_dsc_line: end of the file
constexpr int DSC_EMPTY = 7;       // read_dsc_*: an empty token not required

// Loads screen (file, screen) or finds it cached: SCREEN_CACHED or
// SCREEN_LOADED with the screen's field table (page 1 first) and its field
// count; -1 after a reported problem; -2 when memory ran out (no message).
// The screen becomes the most recently used; ST_CHANGED and ST_PAGE_DRAWN of
// its fields are cleared, every other bit a program set stays.
int setup_screen(int file, int screen, screen_field**& table, int& count);

// Reads the next line into line (DSC_LINE_MAX + 1 bytes): 0, DSC_EOF, or -1
// after a message (line too long, read error). Counts the line and sets the
// token number to 1.
int read_dsc_line(char* line, std::FILE* file, int file_number, int& line_number, int& token_number);

// The next token of *cursor as a number within [low, high]: 0 (token number
// advanced), DSC_EMPTY for an empty token not required (advanced, value
// untouched), -1 after dsc_value_error.
int read_dsc_long(const char*& cursor, std::int32_t& value, std::int32_t low, std::int32_t high, int file_number,
                  int line_number, int& token_number, int required);
int read_dsc_short(const char*& cursor, std::int16_t& value, std::int16_t low, std::int16_t high, int file_number,
                   int line_number, int& token_number, int required);
int read_dsc_double(const char*& cursor, double& value, double low, double high, int file_number, int line_number,
                    int& token_number, int required);

// "field <token> bad at line <line> in file <file>" on the message line.
void dsc_value_error(int file_number, int line_number, int token_number);

}  // namespace scr
