// The print queue's traps: its handlers for an operator break, a
// floating-point fault and an abort, each a short message, a pause and a
// known exit code. They are installed first of all, before the banner and
// the kit's start, so they stay those signals' handlers while the screen is
// up (the kit's own handlers leave a program's trap alone).
#pragma once

namespace plotq {

constexpr int EXIT_CANCELLED = 10;  // operator break
constexpr int EXIT_ABORTED = 11;    // handlers not installed, floating-point fault, abort

// Installs the handlers for SIGINT, SIGFPE and SIGABRT in that order and stops
// at the first refused; 1 when one was refused, else 0.
int set_signals();

void on_break(int signal_number);
void on_float_error(int signal_number);
void on_abort_signal(int signal_number);

// Restores the terminal when a screen has taken it, writes the bell and
// "Aborting - <message>" to standard output, waits 3 seconds and ends the
// process with the exit code at once. Only async-signal-safe calls, so it
// may run inside a handler; buffered output is not flushed.
[[noreturn]] void abort_with_message(const char* message, int exit_code);

}  // namespace plotq
