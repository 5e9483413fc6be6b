// The kit's start and end, the terminal's suspend and resume, video mode,
// tones and code page. Part of the kit's interface (kit/kit.h).
#pragma once

#include <string>

namespace kit {

// ---------------------------------------------------------------- start, end

// One-time start-up: fresh kit state (attribute table, whole-screen window,
// no current key table) and the backend chosen by QPT_BACKEND. The terminal
// is not touched until the first key is read or kit_refresh is called.
void kit_start();

// Makes sure the screen can be shown, changing nothing: on the terminal, a
// controlling terminal whose type can place the cursor; headless, a key
// script that reads. Otherwise ends the program with a message on standard
// error and exit code 1 (qpt::ProgramExit). A program calls it before it
// makes, shows or waits for anything, so a refusal leaves nothing behind.
void kit_check_screen();

// Closes the kit's files: flushes the headless screen log. The terminal
// stays as it is (kit_end restores it).
void kit_close_files();

// Gives the terminal back (also done at exit and by the signal handlers
// through the terminal restore hook). Harmless when never taken.
void kit_end();

// Console output while the screen is live: kit_suspend gives the terminal
// back with the modes it had before the kit touched it (a child program, the
// DOS shell, a banner), also when only a key check has put it in single-key
// mode; kit_resume takes it over again and repaints the whole screen.
void kit_suspend();
void kit_resume();
// The DOS shell is about to start PROGRAM: true on the headless backend,
// whose screen log gets the line "== shell PROGRAM ==" (the shell's input
// must then be /dev/null); false on the terminal.
bool kit_note_shell(const std::string& program);

// Brings the backend's picture up to date with the virtual screen. The kit
// does this itself before every key read; a program calls it only before a
// pause without keys.
void kit_refresh();

int kit_screen_rows();  // 25
int kit_screen_cols();  // 80

// BIOS video mode: 7 for a monochrome screen (a terminal without colour,
// NO_COLOR set, or QPT_VIDEO_MODE=7 on the headless backend), else 3.
int kit_get_video_mode();
// Records the mode asked for (3 or 7); the terminal itself is not switched.
// Mode 7 draws the screen with the monochrome mapping.
void kit_set_video_mode(int mode);

// A tone of the given frequency (kept within 40..20000 Hz) for the given
// hundredths of a second. The terminal rings its bell; the headless backend
// logs "== tone ==".
void kit_tone(int frequency, int hundredths);

// Code page of the texts: 437, or 865 (where 155 and 157 are the Danish and
// Norwegian o-slash letters). kit_start takes 865 when the language setting
// (QPT_LANG, else LANG) is "no" in any case.
int kit_code_page();
void kit_set_code_page(int cp);

// The kit's error number: 1 out of memory, 2 file cannot be opened,
// 3 read error or a line longer than a memory file's width, 4 bad argument.
// Set by the memory-file routines when they fail.
int _wn_err();

}  // namespace kit
