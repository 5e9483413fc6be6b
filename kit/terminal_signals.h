// The terminal backend's signal handling, through the one owner of handlers
// (common/signals.h). From the moment the kit changes the terminal's modes
// (the key checks of a banner pause, or the screen's take-over) until it
// gives them back: every signal that would end the program gives the
// terminal back first and then ends it as the signal would (SIGPIPE and
// SIGXFSZ are ignored, so the writes fail instead); a stop (Ctrl-Z) gives
// the shell its terminal and stops; on continuing, and when the window
// changes size, the backend is told to take the screen over again and
// repaint (take_continued, take_resized). Installed before curses starts,
// so curses finds the signals taken and keeps no handlers of its own.
#pragma once

namespace kit::term {

// Installs the handlers: the ending ones only on signals that have no
// handler of the program's (a program's own trap stays, and gives the
// terminal back through the restore hook itself).
void install_terminal_handlers();
// Removes what install_terminal_handlers put in, in the reverse order.
void remove_terminal_handlers();

// true once since the window was resized / the program was continued.
bool take_resized();
bool take_continued();
// true while either is waiting to be taken.
bool screen_event_waiting();

}  // namespace kit::term
