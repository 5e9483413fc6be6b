/*
 * Turns bytes from the controlling terminal into kit keys. wait_bytes appends what it reads to
 * pending_, and read_key and take_key decode from its front, so bytes left over serve the next
 * call. The descriptor and the saved modes live in the RestoreData shared with the exit and signal
 * handlers. key_waiting and take_key open the terminal on demand, but read_key needs an earlier
 * successful open.
 */
#include "kit/terminal_input.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "common/program_exit.h"
#include "common/settings.h"
#include "common/terminal_restore.h"
#include "kit/keydecode.h"
#include "kit/terminal_restore.h"
#include "kit/terminal_signals.h"

namespace kit::term {
namespace {

KeyDialect dialect() { return key_dialect_of(qpt::settings().term); }

}  // namespace

bool TerminalInput::is_open() const { return restore_data().fd >= 0; }

bool TerminalInput::open() {
    RestoreData& r = restore_data();
    if (r.fd >= 0) return true;
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return false;
    }
    r.fd = fd;
    fd_owned_ = true;
    r.saved = t;
    clear_screen_bytes();
    termios raw = t;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_lflag |= ISIG;
    // Without ICRNL, Enter arrives as CR and stays distinct from Ctrl-J; without IXON, Ctrl-S and
    // Ctrl-Q arrive as keys instead of halting output.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    r.keys = raw;
    // Set only after fd and saved are filled, because restore_now uses both as soon as it sees
    // armed.
    r.armed = true;
    qpt::set_terminal_restore(restore_now);
    static bool at_exit_done = false;
    if (!at_exit_done) {
        at_exit_done = true;
        std::atexit(restore_now);
    }
    // The restore covers every ending signal before the modes change.
    install_terminal_handlers();
    tcsetattr(fd, TCSANOW, &raw);
    return true;
}

int TerminalInput::read_key(const std::function<bool()>& drop) {
    for (;;) {
        if (!pending_.empty()) {
            Decoded d = decode_key(pending_, true, code_page_, dialect());
            if (d.status == Decoded::NEED_MORE) {
                // An unfinished sequence gets esc_delay_ms for its next bytes. If some come,
                // decoding starts again on the longer buffer; otherwise the bytes at hand are
                // decoded as final.
                if (wait_bytes(qpt::settings().esc_delay_ms)) continue;
                d = decode_key(pending_, false, code_page_, dialect());
            }
            if (d.status != Decoded::NEED_MORE) pending_.erase(0, d.used);
            if (d.status == Decoded::KEY && !drop()) return d.key;
            continue;
        }
        wait_bytes(-1);
    }
}

bool TerminalInput::key_waiting() {
    if (!open()) return false;
    if (!pending_.empty()) return true;
    return wait_bytes(0);
}

int TerminalInput::take_key() {
    while (key_waiting()) {
        Decoded d = decode_key(pending_, true, code_page_, dialect());
        if (d.status == Decoded::NEED_MORE) {
            if (wait_bytes(qpt::settings().esc_delay_ms)) continue;
            d = decode_key(pending_, false, code_page_, dialect());
        }
        pending_.erase(0, d.used);
        if (d.status == Decoded::KEY) return d.key;
    }
    return 0;
}

bool TerminalInput::wait_bytes(int timeout_ms) {
    const int fd = restore_data().fd;
    for (;;) {
        if (screen_event_waiting() && on_screen_event) on_screen_event();
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, timeout_ms);
        if (r < 0) {
            if (errno == EINTR) {
                // A signal ends a timed wait as if nothing came, unless it left a screen event:
                // that is handled at the top of the loop and the poll starts again with the full
                // timeout.
                if (timeout_ms >= 0 && !screen_event_waiting()) return false;
                continue;
            }
            return false;
        }
        if (r == 0) return false;
        char buf[64];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            pending_.append(buf, static_cast<size_t>(n));
            return true;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal went away.
            if (on_gone) on_gone();
            qpt::end_program(1);
        }
    }
}

void TerminalInput::close() {
    RestoreData& r = restore_data();
    // The modes go back while the descriptor is still open, and armed is cleared before the
    // handlers go, so a signal in between finds restore_now doing nothing.
    if (r.armed) {
        tcsetattr(r.fd, TCSANOW, &r.saved);
        r.armed = false;
        qpt::set_terminal_restore(nullptr);
        remove_terminal_handlers();
    }
    if (r.fd >= 0 && fd_owned_) ::close(r.fd);
    r.fd = -1;
    fd_owned_ = false;
}

}  // namespace kit::term
