// The one owner of the program's signal handlers.
//
// Every handler is installed and removed here. Owners come in this order,
// each installed over the ones before and removed before them:
//   1. a program's own traps (the print queue's handlers, the module
//      selection's break trap), installed first of all, which give the
//      terminal back themselves through the restore hook
//      (common/terminal_restore.h);
//   2. the screen program's owner (scr::ScreenLife): SIGPIPE and SIGXFSZ
//      ignored for the program's life;
//   3. whoever changes the terminal's modes, for as long as they are
//      changed: the banner's single-key pause on standard input
//      (common/console) or the kit's terminal (its key checks and its
//      screen). Every signal that would end the program and that no trap
//      holds gives the terminal back and ends the program as the signal
//      would (EndSignalsHandled); the kit also handles SIGWINCH, SIGTSTP
//      and SIGCONT (resize, stop, resume);
//   4. ignoring SIGINT and SIGQUIT while a child runs (dos::run_program).
// Removing an owner's handler puts back the disposition it replaced, but only
// while that handler is still the installed one. When a later owner's handler
// is installed instead, that one stays, and removing it later puts back what
// the first owner had replaced. So owners that end out of order never revive
// a handler that is gone.
//
// Handlers run with only async-signal-safe calls; the helpers at the end are
// the ones they use.
#pragma once

#include <csignal>
#include <cstddef>
#include <initializer_list>

namespace qpt {

using SignalHandler = void (*)(int);

// Installs the handler (or SIG_IGN) for the signal, with the sigaction flags
// and the signals to block while it runs (the signal itself is always
// blocked). Installing the newest owner's handler again only changes its
// flags and mask. 0, or -1 with errno set (the disposition is left alone).
int install_handler(int sig, SignalHandler handler, int flags = 0, std::initializer_list<int> block = {});

// Removes what install_handler put in (see the rule above). 0, or -1 when
// the handler was never installed for the signal.
int remove_handler(int sig, SignalHandler handler);

// true when the signal has its default disposition (no owner, and nothing
// the program inherited ignored).
bool signal_is_default(int sig);

// Every signal whose default action ends the process and that a handler can
// catch: the hang-up, interrupt and quit signals, the faults, the timers, the
// user signals, the real-time signals and the rest. The signals whose default
// only stops, continues or is ignored are not among them.
bool ends_by_default(int sig);

// While the terminal is not as the shell left it: every signal that ends
// the process by default and is still at its default gets the handler, which
// gives the terminal back and ends as the signal would; SIGPIPE and SIGXFSZ
// are ignored instead (a write to a closed pipe or past the file-size limit
// then fails with EPIPE or EFBIG, which the writer reports). A signal the
// program already handles (its own trap) or ignores is left alone. Removal,
// in the reverse order, puts back what was there (see the rule above).
class EndSignalsHandled {
public:
    EndSignalsHandled() = default;
    explicit EndSignalsHandled(SignalHandler handler) { install(handler); }
    ~EndSignalsHandled() { remove(); }
    EndSignalsHandled(const EndSignalsHandled&) = delete;
    EndSignalsHandled& operator=(const EndSignalsHandled&) = delete;

    void install(SignalHandler handler);
    void remove();
    bool installed() const { return handler_ != nullptr; }

private:
    static constexpr int kRoom = 65;
    SignalHandler handler_ = nullptr;
    bool ours_[kRoom] = {};  // per signal: the handler (or SIG_IGN) is ours
};

// Blocks the signals for the life of a scope (a handler cannot run while
// the data it reads is half written), then puts the mask back.
class SignalsBlocked {
public:
    explicit SignalsBlocked(std::initializer_list<int> signals);
    ~SignalsBlocked();
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t old_;
};

// --- Inside a handler (async-signal-safe) ------------------------------------

// Delivers the signal again with its default action, at once: a fatal signal
// ends the process as it would have; a stop signal stops it, and when the
// process is continued the handler that was installed is back.
void raise_as_default(int sig);

// Writes all bytes, EINTR retried: true, or false when a write failed
// (errno tells why: EPIPE, EFBIG, ENOSPC...) or wrote nothing.
bool write_all(int fd, const char* text, size_t n);

// write_all where nothing more can be done about a failure.
void write_now(int fd, const char* text, size_t n);
void write_now(int fd, const char* text);

// Changes the host directory; 0 or -1.
int change_dir_now(const char* host_dir);

// Ends the process at once with the exit code (no exit handlers).
[[noreturn]] void exit_now(int code);

}  // namespace qpt
