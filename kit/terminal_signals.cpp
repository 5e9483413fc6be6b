/*
 * Turns signals into flags for the backend, or into an immediate return of the terminal. The
 * resize and continue handlers only set a flag, which is taken later outside the handler, where
 * curses may be called. The fatal and stop handlers call restore_now before they raise the signal
 * again.
 */
#include "kit/terminal_signals.h"

#include <csignal>
#include <iterator>

#include "common/signals.h"
#include "kit/terminal_restore.h"

namespace kit::term {
namespace {

volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;

constexpr int FATAL_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE};
bool g_fatal_ours[std::size(FATAL_SIGNALS)] = {};
bool g_installed = false;

void on_fatal(int sig) {
    restore_now();
    qpt::raise_as_default(sig);
}

void on_winch(int) { g_resized = 1; }

// The shell gets its terminal for the stop; on continuing, the screen is to
// be taken over again.
void on_tstp(int sig) {
    restore_now();
    qpt::raise_as_default(sig);
    g_continued = 1;
}

// Also covers a stop by SIGSTOP, which cannot be caught and so never reaches on_tstp.
void on_cont(int) { g_continued = 1; }

}  // namespace

void install_screen_handlers() {
    if (g_installed) return;
    g_installed = true;
    // Remembers for each signal whether the handler went in here, so that removal leaves the
    // program's own traps alone.
    for (size_t i = 0; i < std::size(FATAL_SIGNALS); ++i)
        g_fatal_ours[i] = qpt::signal_is_default(FATAL_SIGNALS[i]) && qpt::install_handler(FATAL_SIGNALS[i], on_fatal) == 0;
    // No SA_RESTART: the key wait wakes up.
    qpt::install_handler(SIGWINCH, on_winch);
    qpt::install_handler(SIGCONT, on_cont);
    qpt::install_handler(SIGTSTP, on_tstp, SA_RESTART);
}

void remove_screen_handlers() {
    if (!g_installed) return;
    g_installed = false;
    qpt::remove_handler(SIGTSTP, on_tstp);
    qpt::remove_handler(SIGCONT, on_cont);
    qpt::remove_handler(SIGWINCH, on_winch);
    for (size_t i = std::size(FATAL_SIGNALS); i-- > 0;)
        if (g_fatal_ours[i]) qpt::remove_handler(FATAL_SIGNALS[i], on_fatal);
}

// Several resizes before a call count as one; a later one sets the flag again.
bool take_resized() {
    if (!g_resized) return false;
    g_resized = 0;
    return true;
}

bool take_continued() {
    if (!g_continued) return false;
    g_continued = 0;
    return true;
}

bool screen_event_waiting() { return g_resized || g_continued; }

}  // namespace kit::term
