// Help windows and the DOS shell.
//
// Help files live in the help directory (the description directory after the
// library's set-up). show_help puts one into a bordered window in the upper or
// lower half of the screen and lets the operator scroll it until Esc;
// run_dos_shell hands the terminal to the operator's shell and puts the
// screen back afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kit/kit.h"

namespace scr {

constexpr std::size_t HELP_DIR_SIZE = 64;       // the help directory's buffer, terminator included
constexpr std::size_t HELP_DIR_MAX_TAKEN = 63;  // characters set_help_dir takes of its argument
constexpr std::int32_t HELP_MAX_LINES = 16382;  // most line feeds a help file may hold
constexpr int DEFAULT_HELP_ROWS = 80;           // memory file of default.hlp
constexpr int DEFAULT_HELP_COLS = 76;
constexpr int HELP_KEY_TABLE_SIZE = 10;

// The help windows are drawn in kit::ATTR_LTXT, their borders in
// kit::ATTR_LBDR.

// Message texts (msg_continue kind 1).
inline constexpr const char* MSG_NO_HELP = "No help available ";
inline constexpr const char* MSG_TOO_MANY_LINES = "Too many lines in memory file";
inline constexpr const char* MSG_NOT_TERMINATED = "File not properly terminated with CR/LF";
inline constexpr const char* MSG_HELP_NO_MEMORY = "Insufficient memory to build help screen";
inline constexpr const char* MSG_HELP_NO_LOAD = "Insufficient memory to load help screen";
inline constexpr const char* MSG_SHELL_NO_MEMORY = "Cannot create DOS shell";
inline constexpr const char* MSG_SHELL_NOT_STARTED = "Unable to create DOS shell";

// The prompt settings the shell gets, in its environment only. PROMPT is the
// DOS form; PS1 shows the same prompt in a POSIX shell. bash, whose start-up
// file sets PS1 anew, starts with --rcfile and a generated file that runs the
// user's ~/.bashrc and then sets PS1.
inline constexpr const char* SHELL_PROMPT = "DOS Shell $p$g";
inline constexpr const char* SHELL_PS1 = "DOS Shell ${PWD}>";

struct HelpState {
    std::string help_dir = "\\desc\\";
    bool made = false;  // windows and key table made (first show_help)
    kit::KitWindow top;
    kit::KitWindow bottom;
    kit::KitKeyTable* keys = nullptr;  // the help key table (or the table current then)
    bool own_keys = false;             // keys was made here
};

// The module's state, so a test can start from a fresh one.
HelpState& help_state();
void reset_help_state();

// Makes dir (at most its first 63 characters) the help directory, with a
// backslash appended unless it already ends with one.
void set_help_dir(const char* dir);
const std::string& help_dir();

// Counts the line feeds of a file (DOS path, read untranslated) and the width
// of its widest line: every byte before the line feed counts, the carriage
// return too, and a tab moves column c to c + 9 - (c mod 8). A last line
// without a line feed is neither counted nor measured. 1, or 0 when the file
// cannot be opened. The count stops at stop_after line feeds (for a caller
// that refuses more anyway).
int count_text_lines(const char* file_name, std::int32_t& lines, int& width, std::int32_t stop_after = INT32_MAX);
// The same from a binary stream opened for it, which it closes (null: 0).
int count_text_lines_in(std::FILE* f, std::int32_t& lines, int& width, std::int32_t stop_after = INT32_MAX);

// Shows the help file (in the help directory; null: default.hlp) in the
// bottom help window when bottom is non-zero, else in the top one, until Esc.
void show_help(const char* name, int bottom);

// The help window's scrolling keys, which show_help binds: each moves the
// window cursor to the edge it goes towards and scrolls the view; End and
// Home go all the way. Each returns 1.
int help_scroll_down(kit::KitEvent& ev);
int help_scroll_up(kit::KitEvent& ev);
int help_scroll_left(kit::KitEvent& ev);
int help_scroll_right(kit::KitEvent& ev);
int help_scroll_end(kit::KitEvent& ev);
int help_scroll_home(kit::KitEvent& ev);

// The program the DOS shell starts: QPT_SHELL, else SHELL, else /bin/sh.
std::string dos_shell_program();

// Saves the screen, runs the operator's shell and waits for it, then puts the
// screen back and the screen cursor at the window's cursor.
void run_dos_shell(kit::KitWindow* window);

}  // namespace scr
