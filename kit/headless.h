// The headless backend's two formats: the key script (QPT_KEYS) and the
// screen snapshot (QPT_SCREEN_LOG).
#pragma once

#include <string>
#include <vector>

#include "kit/screen.h"

namespace kit {

// Exit code of a program whose key script has run out.
constexpr int KIT_EXIT_SCRIPT_END = 99;

// Parses a key script: white-space separated key names (Esc Enter Tab
// ShiftTab Backspace Up Down Left Right PgUp PgDn Home End Ins Del CtrlLeft
// CtrlRight CtrlHome CtrlEnd CtrlEnter F1..F10 ShiftF1..ShiftF4, Alt plus a
// letter, CtrlC), texts in double quotes typed character by character (UTF-8
// turned into code page bytes), and # with a decimal key code. A line whose
// first non-blank character is ';' is a comment. CtrlC becomes KIT_KEY_BREAK.
// false with a message naming the line on a bad token.
bool parse_key_script(const std::string& script, int code_page, std::vector<int>& keys, std::string& error);

// Largest key script read.
constexpr long KIT_MAX_KEY_SCRIPT = 1024 * 1024;

// Reads a key script file: it must be a regular file of at most
// KIT_MAX_KEY_SCRIPT bytes (a FIFO or device is never waited on or read
// without end). false with the reason.
bool read_key_script_file(const std::string& path, std::string& script, std::string& why);

// One snapshot: "== screen N cursor ROW,COL ==", the 25 rows as UTF-8, then
// the 25 rows of attribute bytes as two hex digits separated by blanks.
std::string format_snapshot(const Screen& screen, int number, int code_page);

}  // namespace kit
