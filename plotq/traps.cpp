/*
 * Routes three signals to one common end that restores the terminal, writes a message, pauses and
 * leaves the process. Output and exit go through the shared signal helpers, and ordinary code may
 * call the same end when set_signals reports a refusal.
 */
#include "plotq/traps.h"

#include <csignal>
#include <unistd.h>

#include "common/signals.h"
#include "common/terminal_restore.h"
#include "common/wait_seconds.h"

namespace plotq {
namespace {

void write_text(const char* text) { qpt::write_now(STDOUT_FILENO, text); }

}  // namespace

void abort_with_message(const char* message, int exit_code) {
    // Must precede the writes, or the message would go to the screen about to be given up.
    qpt::restore_terminal_now();
    write_text("\a\n\nAborting - ");
    write_text(message);
    write_text("\n\n");
    qpt::wait_seconds(3);
    qpt::exit_now(exit_code);
}

void on_break(int) { abort_with_message("Cancelled by operator", EXIT_CANCELLED); }
void on_float_error(int) { abort_with_message("Floating point exception", EXIT_ABORTED); }
void on_abort_signal(int) { abort_with_message("Runtime error", EXIT_ABORTED); }

int set_signals() {
    struct Entry {
        int number;
        void (*handler)(int);
    } const entries[] = {{SIGINT, on_break}, {SIGFPE, on_float_error}, {SIGABRT, on_abort_signal}};
    for (const Entry& e : entries) {
        // One handler at a time: a second signal waits until the first ends the program.
        if (qpt::install_handler(e.number, e.handler, 0, {SIGINT, SIGFPE, SIGABRT}) != 0) return 1;
    }
    return 0;
}

}  // namespace plotq
