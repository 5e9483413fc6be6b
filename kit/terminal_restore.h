// The terminal's modes as the kit found them and the bytes that undo its
// screen, kept where a signal handler can reach them.
//
// The terminal backend fills this when it opens the controlling terminal
// (the modes) and when it takes the screen over (the reset bytes: attributes
// off, cursor on, leave the alternate screen; and the enter bytes that take
// it over again after a stop). restore_now is what the terminal restore
// hook, the exit handler and the kit's signal handlers call.
#pragma once

#include <csignal>
#include <cstddef>
#include <termios.h>

namespace kit::term {

struct RestoreData {
    int fd = -1;         // the controlling terminal, or -1
    bool armed = false;  // saved holds the modes to give back
    termios saved{};
    termios keys{};  // the key checks' single-key mode
    char reset[256] = {};
    size_t reset_len = 0;
    char enter[256] = {};
    size_t enter_len = 0;
    // Set while the terminal is given back (restore_now, or a suspend for
    // a child program), cleared when it is taken again: no end sequence may
    // go out over a given back terminal, it would move the cursor back over
    // what was printed since.
    volatile sig_atomic_t given_back = 0;
    // Set while a console key is read with the terminal given back (in
    // the keys' single-key mode): a stop puts that mode back on continuing.
    volatile sig_atomic_t console_keys = 0;
};

RestoreData& restore_data();

// Writes the reset bytes (unless the terminal is given back already) and
// puts the saved modes back; nothing when not armed. Async-signal-safe;
// harmless when called again.
void restore_now();

// Writes the enter bytes (after a stop, before the screen is drawn again).
void write_enter_bytes();

// Empties the byte lists; appends one capability's bytes (dropped when they
// do not fit).
void clear_screen_bytes();
void add_reset_bytes(const char* bytes);
void add_enter_bytes(const char* bytes);

}  // namespace kit::term
