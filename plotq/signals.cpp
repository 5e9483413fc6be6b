/*
 * Installs handlers for three signals, each of which passes its own message and exit code to one
 * common end. That end restores the terminal, writes straight to the descriptor, pauses and leaves
 * the process, so no handler returns to the interrupted code.
 */
#include "plotq/signals.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "common/terminal_restore.h"
#include "common/wait_seconds.h"

namespace plotq {
namespace {

void write_text(const char* text) {
    size_t n = std::strlen(text);
    while (n > 0) {
        // write may take only part of the text, so the loop goes on from the first byte not yet
        // written.
        ssize_t w = ::write(STDOUT_FILENO, text, n);
        if (w <= 0) return;   // nothing more can be done inside a handler
        text += w;
        n -= static_cast<size_t>(w);
    }
}

}  // namespace

void abort_with_message(const char* message, int exit_code) {
    // The terminal comes first, so that the message appears on the restored screen.
    qpt::restore_terminal_now();
    write_text("\a\n\nAborting - ");
    write_text(message);
    write_text("\n\n");
    qpt::wait_seconds(3);
    ::_exit(exit_code);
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
        // The empty braces zero sa_flags too, so no option such as SA_RESTART is set.
        struct sigaction action {};
        action.sa_handler = e.handler;
        sigemptyset(&action.sa_mask);
        // One handler at a time: a second signal waits until the first ends the program.
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGFPE);
        sigaddset(&action.sa_mask, SIGABRT);
        if (::sigaction(e.number, &action, nullptr) != 0) return 1;
    }
    return 0;
}

}  // namespace plotq
