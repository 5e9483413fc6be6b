// The kit's keys: the codes (ASCII, or negated BIOS scan codes) and reading
// them. Part of the kit's interface (kit/kit.h).
#pragma once

#include <string>

namespace kit {

// ---------------------------------------------------------------- key codes
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_CTRL_ENTER = 10;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_SHIFT_TAB = -15;
constexpr int KEY_F1 = -59;
constexpr int KEY_F2 = -60;
constexpr int KEY_F3 = -61;
constexpr int KEY_F4 = -62;
constexpr int KEY_F5 = -63;
constexpr int KEY_F6 = -64;
constexpr int KEY_F7 = -65;
constexpr int KEY_F8 = -66;
constexpr int KEY_F9 = -67;
constexpr int KEY_F10 = -68;
constexpr int KEY_HOME = -71;
constexpr int KEY_UP = -72;
constexpr int KEY_PGUP = -73;
constexpr int KEY_LEFT = -75;
constexpr int KEY_RIGHT = -77;
constexpr int KEY_END = -79;
constexpr int KEY_DOWN = -80;
constexpr int KEY_PGDN = -81;
constexpr int KEY_INS = -82;
constexpr int KEY_DEL = -83;
constexpr int KEY_SHIFT_F1 = -84;
constexpr int KEY_SHIFT_F2 = -85;
constexpr int KEY_SHIFT_F3 = -86;
constexpr int KEY_SHIFT_F4 = -87;
constexpr int KEY_CTRL_LEFT = -115;
constexpr int KEY_CTRL_RIGHT = -116;
constexpr int KEY_CTRL_END = -117;
constexpr int KEY_CTRL_HOME = -119;
constexpr int KEY_ALT_E = -18;
constexpr int KEY_ALT_R = -19;
constexpr int KEY_ALT_Y = -21;
constexpr int KEY_ALT_U = -22;
constexpr int KEY_ALT_O = -24;
constexpr int KEY_ALT_P = -25;
constexpr int KEY_ALT_S = -31;
constexpr int KEY_ALT_D = -32;
constexpr int KEY_ALT_F = -33;
constexpr int KEY_ALT_H = -35;
constexpr int KEY_ALT_K = -37;
constexpr int KEY_ALT_L = -38;
constexpr int KEY_ALT_X = -45;
constexpr int KEY_ALT_B = -48;

// The Alt key code of a letter (either case), or 0 when c is no letter.
int kit_alt_key(char letter);

// ---------------------------------------------------------------- keys

// Waits for a key and returns its code. Before it waits the backend shows
// the screen (the headless backend logs it). Ctrl-C raises SIGINT, the
// programs' break, and is not returned.
int kit_read_key();
// The same; the repeat count is always 1.
int kit_read_key_count(int* count);
// Whether a key is waiting, without taking it. Never takes the terminal over
// (it may put it in single-key mode) and is false without a terminal.
bool kit_key_waiting();
// Takes a key that is waiting without showing the screen (the banner pause);
// 0 when none is waiting.
int kit_take_key();
// A key read on the console while the screen is suspended (kit_suspend), as
// after a child program's output: one key in single-key mode without echo
// for this read only, nothing drawn, the screen left suspended. When the
// screen is not suspended, and on the headless backend, it is kit_read_key.
int kit_console_read_key();

}  // namespace kit
