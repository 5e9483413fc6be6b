/*
 * Keeps, for each signal, a stack of the handlers installed through this module, each with the
 * disposition it replaced, so that owners can leave in any order. EndSignalsHandled applies
 * install_handler and remove_handler across the signals that end a process, and SignalsBlocked
 * holds signals off for a scope. The remaining functions serve running handlers: they re-deliver a
 * signal with its default action, write, change directory or exit.
 */
#include "common/signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace qpt {
namespace {

// What one owner replaced: its handler and the disposition before it.
struct Owner {
    SignalHandler handler = nullptr;
    struct sigaction replaced {};
};

// Valid signal numbers are 1 to 64; slot 0 of the table stays unused.
constexpr int MAX_SIGNAL = 65;
constexpr int MAX_OWNERS = 8;

// Per signal, the owners in the order they were installed.
struct SignalOwners {
    Owner owners[MAX_OWNERS];
    int count = 0;
};

SignalOwners g_owners[MAX_SIGNAL];

bool valid(int sig) { return sig > 0 && sig < MAX_SIGNAL; }

SignalHandler installed_handler(int sig) {
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) != 0) return nullptr;
    return now.sa_handler;
}

}  // namespace

int install_handler(int sig, SignalHandler handler, int flags, std::initializer_list<int> block) {
    if (!valid(sig)) {
        errno = EINVAL;
        return -1;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    for (int b : block) sigaddset(&action.sa_mask, b);
    SignalOwners& s = g_owners[sig];
    // The old disposition is not fetched here: it would be this same handler, and storing it would
    // lose what the owner first replaced.
    if (s.count > 0 && s.owners[s.count - 1].handler == handler) return ::sigaction(sig, &action, nullptr);
    if (s.count == MAX_OWNERS) {
        errno = EBUSY;
        return -1;
    }
    // The slot counts as taken only once sigaction has succeeded, so a failure leaves the stack as
    // it was.
    Owner& o = s.owners[s.count];
    if (::sigaction(sig, &action, &o.replaced) != 0) return -1;
    o.handler = handler;
    ++s.count;
    return 0;
}

// Example: A replaced the default, then B replaced A. Removing A first leaves B installed and
// hands it A's saved default; removing B later restores the default, not A.
int remove_handler(int sig, SignalHandler handler) {
    if (!valid(sig)) return -1;
    SignalOwners& s = g_owners[sig];
    int at = s.count - 1;
    while (at >= 0 && s.owners[at].handler != handler) --at;
    if (at < 0) return -1;
    if (at == s.count - 1) {
        // The newest owner: its handler goes only while it is still there
        // (someone outside this module may have replaced it since).
        if (installed_handler(sig) == handler) ::sigaction(sig, &s.owners[at].replaced, nullptr);
    } else {
        // A later owner stays; it will put back what this one replaced.
        s.owners[at + 1].replaced = s.owners[at].replaced;
    }
    for (int i = at; i + 1 < s.count; ++i) s.owners[i] = s.owners[i + 1];
    --s.count;
    return 0;
}

bool signal_is_default(int sig) { return installed_handler(sig) == SIG_DFL; }

bool ends_by_default(int sig) {
    switch (sig) {
    case SIGKILL:
    case SIGSTOP:  // cannot be caught
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:  // ignored or continue
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:  // stop
        return false;
    default: return sig > 0 && sig < NSIG && sig < MAX_SIGNAL;
    }
}

void EndSignalsHandled::install(SignalHandler handler) {
    // A second call before remove() changes nothing, even with a different handler.
    if (handler_) return;
    handler_ = handler;
    for (int sig = 1; sig < kRoom; ++sig) {
        // glibc keeps the first real-time signals for itself.
        if (!ends_by_default(sig) || (sig >= 32 && sig < SIGRTMIN) || !signal_is_default(sig)) continue;
        SignalHandler h = sig == SIGPIPE || sig == SIGXFSZ ? SIG_IGN : handler;
        // Records only what was really installed, so remove() leaves other signals untouched.
        ours_[sig] = install_handler(sig, h) == 0;
    }
}

void EndSignalsHandled::remove() {
    if (!handler_) return;
    // The test decrements first, so the body sees 64 down to 1.
    for (int sig = kRoom; sig-- > 1;) {
        if (!ours_[sig]) continue;
        // The handler must be chosen exactly as in install(), since remove_handler finds the owner
        // by comparing it.
        remove_handler(sig, sig == SIGPIPE || sig == SIGXFSZ ? SIG_IGN : handler_);
        ours_[sig] = false;
    }
    handler_ = nullptr;
}

SignalsBlocked::SignalsBlocked(std::initializer_list<int> signals) {
    sigset_t block;
    sigemptyset(&block);
    for (int sig : signals) sigaddset(&block, sig);
    ::sigprocmask(SIG_BLOCK, &block, &old_);
}

// Restores the whole saved mask instead of unblocking the listed signals, so one that was already
// blocked before the scope stays blocked.
SignalsBlocked::~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

void raise_as_default(int sig) {
    struct sigaction dfl {
    }, kept{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, &kept);
    // A signal is normally blocked while its own handler runs, and raise would then only leave it
    // pending. Unblocking it lets the default action happen inside this call.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    // Still here: a stop signal, and the process was continued.
    ::sigaction(sig, &kept, nullptr);
}

bool write_all(int fd, const char* text, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, text, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        // A write of zero bytes sets no errno, so one is supplied for the caller to report.
        if (w == 0) {
            errno = EIO;
            return false;
        }
        // A write may take only part: if 4 of 10 bytes go out, the next round starts at the fifth
        // with 6 left.
        text += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

void write_now(int fd, const char* text, size_t n) { (void)write_all(fd, text, n); }

void write_now(int fd, const char* text) { write_now(fd, text, std::strlen(text)); }

int change_dir_now(const char* host_dir) { return ::chdir(host_dir); }

void exit_now(int code) { ::_exit(code); }

}  // namespace qpt
