// The bottom screen row as the library's message line: messages that wait
// for Esc (and the fatal end), yes/no and lettered questions, status texts,
// the beep, and small helpers for fixed-width text buffers.
#pragma once

#include "kit/kit.h"

namespace scr {

// Attribute codes of the message line.
constexpr int ATTR_CMD = kit::ATTR_LCMD;  // "ESC", answer letters, key names
constexpr int ATTR_MSG = kit::ATTR_LMSG;  // message text

// Kinds of msg_continue.
constexpr int MSG_WAIT = 1;   // wait for Esc and return (any kind but 2 acts so)
constexpr int MSG_FATAL = 2;  // wait for Esc, shut the library down, exit code 1

// Line lengths: what the message line shows of each text.
constexpr int MSG_LINE = 79;
constexpr int MSG_TEXT = 50;
constexpr int QUESTION_TEXT = 60;
constexpr int STATUS_TEXT = 70;
constexpr int SELECT_TEXT = 80;

// Writes count blanks and a terminator; 0.
int fill_with_blanks(char* buffer, int count);

// Writes the text at column 0 of the window's current row; the kit's result.
int put_field_text(const char* text, kit::KitWindow& w);

// Places the text in the field of |width| characters at buffer + offset,
// without a terminator: right-justified for a positive width, left for zero
// or negative. A text longer than the field fills it with '*' and gives -1.
int justify_text(char* buffer, int offset, int width, const char* text);

// 250 Hz for a tenth of a second; the sound setting does not gate it. A
// program that sounds its own tone sets MessageState::beep_routine, which is
// then called instead.
void beep();

// Shows the message (its first 50 characters, a line feed as a blank) with
// "ESC" and "to continue" and waits for Esc, beeping at every other key.
// Kind 2 then ends the program through MessageState::fatal_end (the set-up
// registers the library's shutdown there); with none registered the kit's
// files are closed, the terminal restored and the program ends with exit
// code 1 (through qpt::ProgramExit).
// When the window cannot be shown with the screen saved under it, it is shown
// without; in the older form (MessageState::older_form) nothing is shown,
// sounded or waited for, and the window is taken down and the whole-screen
// cursor put at column 0 of the bottom row in every case.
void msg_continue(const char* message, int kind);

// The question and " (Y/N) "; waits for Y or N in either case: 1 yes, 0 no.
int ask_yes_no(const char* question);

// A status text on the bottom row that stays until hide_status or the next
// show_status.
void show_status(const char* text);
void hide_status();

// Shows the message with each "%c" replaced by the next choice letter
// (highlighted) and waits for one of the letters, or Esc when allow_escape
// is non-zero. The choices are upper-cased in place. Returns the upper-case
// letter, or 27; 27 as well when the line cannot be shown.
int select_msg(const char* message, char* choices, int allow_escape);

struct MessageState {
    kit::KitWindow message, question, status, select;
    bool message_first = true;
    bool question_first = true;
    bool status_first = true;
    bool select_first = true;
    // Program variants; the defaults are the behaviour described above.
    bool older_form = false;           // msg_continue's older form
    void (*beep_routine)() = nullptr;  // what beep sounds; null: the kit's tone
    // The end after a fatal message's Esc; it must not return.
    void (*fatal_end)() = nullptr;
};

// The module's state, so a test can start from a fresh one.
MessageState& message_state();

}  // namespace scr
