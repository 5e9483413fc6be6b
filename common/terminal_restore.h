// The one way back to a sane terminal, from normal code and from signal
// handlers alike. The screen backend registers its restore routine when it
// takes the terminal over; programs without a screen never register one.
#pragma once

namespace qpt {

// The routine must be async-signal-safe (tcsetattr and write of prepared
// bytes only) and harmless when called more than once.
using RestoreFn = void (*)();

void set_terminal_restore(RestoreFn fn);
// The registered routine, or null: a layer that registers its own for a
// while puts this one back after.
RestoreFn terminal_restore();

// Calls the registered routine, if any. Async-signal-safe.
void restore_terminal_now();

}  // namespace qpt
