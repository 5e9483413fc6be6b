// The one owner of the program's signal handlers.
//
// Every handler is installed and removed here. Owners come in this order,
// each installed over the ones before and removed before them:
//   1. the banner's single-key pause (common/console): SIGINT, SIGQUIT,
//      SIGTERM and SIGHUP give the terminal back and end the program as the
//      signal would;
//   2. the screen's take-over (kit terminal): the fatal signals give the
//      terminal back; SIGWINCH, SIGTSTP and SIGCONT resize, stop and resume;
//   3. a program's own traps (the print queue's handlers, the module
//      selection's break trap), which give the terminal back themselves
//      through the restore hook (common/terminal_restore.h);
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

// A handler for the life of a scope.
class ScopedHandler {
public:
    ScopedHandler(int sig, SignalHandler handler, int flags = 0, std::initializer_list<int> block = {})
        : sig_(sig), handler_(handler), on_(install_handler(sig, handler, flags, block) == 0) {}
    ~ScopedHandler() {
        if (on_) remove_handler(sig_, handler_);
    }
    ScopedHandler(const ScopedHandler&) = delete;
    ScopedHandler& operator=(const ScopedHandler&) = delete;
    bool installed() const { return on_; }

private:
    int sig_;
    SignalHandler handler_;
    bool on_;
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

// Writes all bytes (EINTR retried, a failure given up).
void write_now(int fd, const char* text, size_t n);
void write_now(int fd, const char* text);

// Changes the host directory; 0 or -1.
int change_dir_now(const char* host_dir);

// Ends the process at once with the exit code (no exit handlers).
[[noreturn]] void exit_now(int code);

}  // namespace qpt
