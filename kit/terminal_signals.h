// The terminal backend's signal handling, through the one owner of handlers
// (common/signals.h): while the screen is taken over, a fatal signal gives
// the terminal back and ends the program as the signal would; a stop
// (Ctrl-Z) gives the shell its terminal and stops; on continuing, and when
// the window changes size, the backend is told to take the screen over again
// and repaint (take_continued, take_resized).
#pragma once

namespace kit::term {

// Installs the handlers: the fatal ones only on signals that have no handler
// of the program's (a program's own trap stays, and gives the terminal back
// through the restore hook itself).
void install_screen_handlers();
// Removes what install_screen_handlers put in, in the reverse order.
void remove_screen_handlers();

// true once since the window was resized / the program was continued.
bool take_resized();
bool take_continued();
// true while either is waiting to be taken.
bool screen_event_waiting();

}  // namespace kit::term
