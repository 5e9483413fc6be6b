#include "kit/terminal_signals.h"

#include <csignal>
#include <termios.h>

#include "common/signals.h"
#include "kit/terminal_restore.h"

namespace kit::term {
namespace {

volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;

qpt::EndSignalsHandled g_ending;
bool g_installed = false;

void on_ending(int sig) {
    restore_now();
    qpt::raise_as_default(sig);
}

void on_winch(int) { g_resized = 1; }

// The shell gets its terminal for the stop. On continuing, a screen is to
// be taken over again (the key loop does it); before any screen the key
// checks' single-key mode comes back at once, as it does for a console key
// read while the screen is given back.
void on_tstp(int sig) {
    RestoreData& r = restore_data();
    const bool was_given_back = r.given_back;
    restore_now();
    qpt::raise_as_default(sig);
    g_continued = 1;
    if (!was_given_back && r.reset_len == 0 && r.armed) {
        tcsetattr(r.fd, TCSANOW, &r.keys);
        r.given_back = 0;
    } else if (r.console_keys && r.armed) {
        tcsetattr(r.fd, TCSANOW, &r.keys);
    }
}

// Also covers a stop by SIGSTOP, which cannot be caught and so never reaches on_tstp.
void on_cont(int) { g_continued = 1; }

}  // namespace

void install_terminal_handlers() {
    if (g_installed) return;
    g_installed = true;
    g_ending.install(on_ending);
    // No SA_RESTART: the key wait wakes up.
    qpt::install_handler(SIGWINCH, on_winch);
    qpt::install_handler(SIGCONT, on_cont);
    qpt::install_handler(SIGTSTP, on_tstp, SA_RESTART);
}

void remove_terminal_handlers() {
    if (!g_installed) return;
    g_installed = false;
    qpt::remove_handler(SIGTSTP, on_tstp);
    qpt::remove_handler(SIGCONT, on_cont);
    qpt::remove_handler(SIGWINCH, on_winch);
    g_ending.remove();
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
