#include "common/console.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "common/signals.h"
#include "common/terminal_restore.h"

namespace qpt {
namespace {

// What the signal-safe restore needs, outside any object.
struct ConsoleModes {
    int fd = -1;
    termios saved{};
    termios single{};
    volatile sig_atomic_t active = 0;
};
ConsoleModes g_modes;
std::atomic<RestoreFn> g_outer_restore{nullptr};  // a restore registered before the wait

void restore_console() {
    if (g_modes.active) ::tcsetattr(g_modes.fd, TCSANOW, &g_modes.saved);
    if (RestoreFn outer = g_outer_restore.load()) outer();
}

void on_end_signal(int sig) {
    restore_terminal_now();
    raise_as_default(sig);
}

void on_stop_signal(int sig) {
    if (g_modes.active) ::tcsetattr(g_modes.fd, TCSANOW, &g_modes.saved);
    raise_as_default(sig);
    if (g_modes.active) ::tcsetattr(g_modes.fd, TCSANOW, &g_modes.single);
}

// Single-key mode on a terminal for the life of the object.
class SingleKeyMode {
public:
    explicit SingleKeyMode(int fd) {
        termios saved{};
        if (!::isatty(fd) || ::tcgetattr(fd, &saved) != 0) return;
        // Handlers only where the program has none of its own: a program's
        // trap gives the terminal back through the hook itself.
        ending_.install(on_end_signal);
        if (signal_is_default(SIGTSTP)) stop_ = install_handler(SIGTSTP, on_stop_signal) == 0;
        g_modes.fd = fd;
        g_modes.saved = saved;
        g_modes.single = saved;
        g_modes.single.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        g_modes.single.c_cc[VMIN] = 1;
        g_modes.single.c_cc[VTIME] = 0;
        g_outer_restore.store(terminal_restore());
        set_terminal_restore(restore_console);
        g_modes.active = 1;
        ::tcsetattr(fd, TCSANOW, &g_modes.single);
        tty_ = true;
    }
    ~SingleKeyMode() {
        if (!tty_) return;
        ::tcsetattr(g_modes.fd, TCSANOW, &g_modes.saved);
        g_modes.active = 0;
        set_terminal_restore(g_outer_restore.load());
        g_outer_restore.store(nullptr);
        if (stop_) remove_handler(SIGTSTP, on_stop_signal);
        ending_.remove();
    }
    SingleKeyMode(const SingleKeyMode&) = delete;
    SingleKeyMode& operator=(const SingleKeyMode&) = delete;

    bool tty() const { return tty_; }

private:
    bool tty_ = false;
    EndSignalsHandled ending_;
    bool stop_ = false;
};

bool read_byte(int fd, unsigned char& c) {
    ssize_t n;
    do n = ::read(fd, &c, 1);
    while (n < 0 && errno == EINTR);
    return n == 1;
}

}  // namespace

bool console_key_probe(int wait_ms, bool take_key) {
    const int fd = STDIN_FILENO;
    SingleKeyMode mode(fd);
    pollfd p{fd, POLLIN, 0};
    // A signal (a resize) interrupts the poll: wait only what is left.
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    int left = wait_ms;
    int r;
    while ((r = ::poll(&p, 1, left)) < 0 && errno == EINTR) {
        if (wait_ms < 0) continue;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        long long spent = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        left = spent >= wait_ms ? 0 : static_cast<int>(wait_ms - spent);
    }
    bool ended = r != 0;  // a key, the end of input, or input that cannot be read
    if (r > 0 && take_key && (p.revents & (POLLIN | POLLHUP))) {
        unsigned char c;
        if (read_byte(fd, c) && mode.tty() && (c == 0 || c == 27)) {
            // The rest of an extended key or an escape sequence comes at once.
            pollfd more{fd, POLLIN, 0};
            for (int i = 0; i < 8 && ::poll(&more, 1, 30) > 0 && read_byte(fd, c); ++i) {
            }
        }
    }
    return ended;
}

}  // namespace qpt
