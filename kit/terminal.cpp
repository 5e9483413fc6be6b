// The terminal backend: ncursesw on the controlling terminal as renderer,
// the kit's own decoder for the keys. The only file that includes curses.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "common/program_exit.h"
#include "common/settings.h"
#include "common/terminal_restore.h"
#include "kit/attributes.h"
#include "kit/backend.h"
#include "kit/codepage.h"
#include "kit/keydecode.h"

// Curses last: its macros clash with the kit's key names.
#include <curses.h>
#include <term.h>
#undef tone
#undef cursor_visible
#undef lines
#undef columns

namespace kit {
namespace {

// What the signal-safe restore needs lives outside any object: a signal
// handler can reach nothing else.
struct RestoreData {
    int fd = -1;
    bool armed = false;
    termios saved{};
    char reset[256] = {};
    size_t reset_len = 0;
    // Set once the hook has given the terminal back: curses must then not
    // write its own end sequences, which would move the cursor back over
    // what the program printed since.
    volatile sig_atomic_t given_back = 0;
};
RestoreData g_restore;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;

void restore_now() {
    if (!g_restore.armed) return;
    if (g_restore.reset_len) {
        ssize_t n = ::write(g_restore.fd, g_restore.reset, g_restore.reset_len);
        (void)n;
    }
    tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
    g_restore.given_back = 1;
}

constexpr int FATAL_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT,
                                 SIGSEGV, SIGBUS, SIGILL, SIGFPE};

void on_fatal(int sig) {
    restore_now();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void on_winch(int) { g_resized = 1; }

void on_tstp(int) {
    restore_now();
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
}

void on_cont(int) {
    g_continued = 1;
    std::signal(SIGTSTP, on_tstp);
}

// Which fatal signals had no handler of the program's before curses put its
// own in: those get ours. A program's own trap (the break handlers) stays;
// it restores the terminal itself through the shared hook.
struct FreeSignals {
    bool free[sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]] = {};
};

FreeSignals free_signals() {
    FreeSignals f;
    for (size_t i = 0; i < sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]; ++i) {
        struct sigaction old{};
        sigaction(FATAL_SIGNALS[i], nullptr, &old);
        f.free[i] = old.sa_handler == SIG_DFL;
    }
    return f;
}

void install_handlers(const FreeSignals& f) {
    for (size_t i = 0; i < sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]; ++i)
        if (f.free[i]) std::signal(FATAL_SIGNALS[i], on_fatal);
    struct sigaction sa{};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, nullptr);   // no SA_RESTART: the key wait wakes up
    sa.sa_handler = on_cont;
    sigaction(SIGCONT, &sa, nullptr);
    std::signal(SIGTSTP, on_tstp);
}

void append_cap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (!s || s == reinterpret_cast<char*>(-1)) return;
    size_t n = std::strlen(s);
    if (g_restore.reset_len + n >= sizeof g_restore.reset) return;
    std::memcpy(g_restore.reset + g_restore.reset_len, s, n);
    g_restore.reset_len += n;
}

constexpr short DOS_TO_CURSES[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool no_color_set() {
    const char* v = std::getenv("NO_COLOR");
    return v && *v;
}

class TerminalBackend final : public Backend {
public:
    explicit TerminalBackend(int code_page) : code_page_(code_page) {}
    ~TerminalBackend() override { end(); }

    void present(const Screen& screen) override {
        last_ = screen;
        have_last_ = true;
        if (!taken_) take_over();
        if (suspended_) return;
        draw(screen);
    }

    int read_key(const Screen& screen) override {
        present(screen);
        for (;;) {
            if (!pending_.empty()) {
                Decoded d = decode_key(pending_, true, code_page_);
                if (d.status == Decoded::NEED_MORE) {
                    if (wait_bytes(qpt::settings().esc_delay_ms)) continue;
                    d = decode_key(pending_, false, code_page_);
                }
                if (d.status != Decoded::NEED_MORE) pending_.erase(0, d.used);
                if (d.status == Decoded::KEY && !too_small()) return d.key;
                continue;
            }
            wait_bytes(-1);
        }
    }

    bool key_waiting() override {
        if (!open_input()) return false;
        if (!pending_.empty()) return true;
        return wait_bytes(0);
    }

    int take_key() override {
        while (key_waiting()) {
            Decoded d = decode_key(pending_, true, code_page_);
            if (d.status == Decoded::NEED_MORE) {
                if (wait_bytes(qpt::settings().esc_delay_ms)) continue;
                d = decode_key(pending_, false, code_page_);
            }
            pending_.erase(0, d.used);
            if (d.status == Decoded::KEY) return d.key;
        }
        return 0;
    }

    void tone(int, int) override {
        if (taken_ && !suspended_) {
            beep();
        } else if (g_restore.fd >= 0) {
            ssize_t n = ::write(g_restore.fd, "\a", 1);
            (void)n;
        }
    }

    void set_code_page(int code_page) override { code_page_ = code_page; }

    int video_mode() override {
        if (no_color_set()) return 7;
        if (taken_) return has_colors() ? 3 : 7;
        if (colors_probe_ == 0) {
            colors_probe_ = -1;
            int err = 0;
            TERMINAL* keep = cur_term;
            if (setupterm(nullptr, 2, &err) == OK) {
                colors_probe_ = tigetnum(const_cast<char*>("colors"));
                del_curterm(cur_term);
                set_curterm(keep);
            }
        }
        return colors_probe_ >= 8 ? 3 : 7;
    }

    // The terminal goes back to the modes it had before the kit touched it,
    // also when only the key checks (a banner pause) have put it in
    // single-key mode and no screen has been drawn yet.
    void suspend() override {
        if (suspended_ || g_restore.fd < 0 || !g_restore.armed) return;
        if (taken_) {
            endwin();
        } else if (tcgetattr(g_restore.fd, &kit_modes_) != 0) {
            return;
        }
        tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
        suspended_ = true;
    }

    void resume(const Screen& screen) override {
        const bool was_suspended = suspended_;
        suspended_ = false;
        if (!taken_) {
            if (was_suspended) tcsetattr(g_restore.fd, TCSANOW, &kit_modes_);
            return;
        }
        refresh();   // curses puts its own modes back
        clearok(curscr, TRUE);
        present(screen);
    }

    void flush() override {}

    void end() override {
        if (taken_) {
            if (!suspended_ && !g_restore.given_back) endwin();
            suspended_ = false;
            delscreen(screen_);
            screen_ = nullptr;
            taken_ = false;
            if (tty_) std::fclose(tty_);
            tty_ = nullptr;
        }
        if (g_restore.armed) {
            tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
            g_restore.armed = false;
            qpt::set_terminal_restore(nullptr);
        }
        if (g_restore.fd >= 0 && fd_owned_) ::close(g_restore.fd);
        g_restore.fd = -1;
        fd_owned_ = false;
    }

private:
    // Opens the controlling terminal and puts it in cbreak mode without
    // echo (signals stay on), so single keys can be seen. false without one.
    bool open_input() {
        if (g_restore.fd >= 0) return true;
        int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        termios t{};
        if (tcgetattr(fd, &t) != 0) {
            ::close(fd);
            return false;
        }
        g_restore.fd = fd;
        fd_owned_ = true;
        g_restore.saved = t;
        g_restore.reset_len = 0;
        g_restore.given_back = 0;
        g_restore.armed = true;
        qpt::set_terminal_restore(restore_now);
        static bool at_exit_done = false;
        if (!at_exit_done) {
            at_exit_done = true;
            std::atexit(restore_now);
        }
        termios raw = t;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_lflag |= ISIG;
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &raw);
        return true;
    }

    void take_over() {
        if (!open_input()) {
            std::fprintf(stderr,
                         "No terminal for the screen: run the program in a terminal, or set "
                         "QPT_BACKEND=headless with a key script in QPT_KEYS\n");
            qpt::end_program(1);
        }
        std::setlocale(LC_CTYPE, "");
        const char* cs = nl_langinfo(CODESET);
        if (!cs || std::strcmp(cs, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
        FreeSignals free = free_signals();
        // Curses keeps the modes it finds as the ones to give back: the
        // terminal's own, not the single-key mode of the key checks.
        tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
        int fd2 = ::dup(g_restore.fd);
        tty_ = fd2 >= 0 ? ::fdopen(fd2, "r+") : nullptr;
        if (tty_) screen_ = newterm(nullptr, tty_, tty_);
        if (!screen_) {
            restore_now();
            std::fprintf(stderr, "Cannot use this terminal for the screen (TERM=%s)\n",
                         std::getenv("TERM") ? std::getenv("TERM") : "");
            qpt::end_program(1);
        }
        set_term(screen_);
        taken_ = true;
        cbreak();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, FALSE);
        scrollok(stdscr, FALSE);
        color_ = has_colors() && !no_color_set();
        if (color_) start_color();
        g_restore.reset_len = 0;
        g_restore.given_back = 0;
        append_cap("sgr0");
        append_cap("cnorm");
        append_cap("rmcup");
        install_handlers(free);
    }

    bool too_small() const { return LINES < KIT_SCREEN_ROWS || COLS < KIT_SCREEN_COLS; }

    // Waits up to timeout_ms (-1: for ever) for bytes; true when some came.
    bool wait_bytes(int timeout_ms) {
        for (;;) {
            if (g_resized || g_continued) handle_resize();
            pollfd p{g_restore.fd, POLLIN, 0};
            int r = ::poll(&p, 1, timeout_ms);
            if (r < 0) {
                if (errno == EINTR) {
                    if (timeout_ms >= 0 && !g_resized && !g_continued) return false;
                    continue;
                }
                return false;
            }
            if (r == 0) return false;
            char buf[64];
            ssize_t n = ::read(g_restore.fd, buf, sizeof buf);
            if (n > 0) {
                pending_.append(buf, static_cast<size_t>(n));
                return true;
            }
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The terminal went away.
                end();
                qpt::end_program(1);
            }
        }
    }

    void handle_resize() {
        g_resized = 0;
        if (g_continued) {
            g_continued = 0;
            if (taken_ && !suspended_) {
                reset_prog_mode();
                clearok(curscr, TRUE);
            }
        }
        if (!taken_ || suspended_) return;
        winsize ws{};
        if (ioctl(g_restore.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
            resize_term(ws.ws_row, ws.ws_col);
        clearok(curscr, TRUE);
        if (have_last_) draw(last_);
    }

    short pair_for(int fg, int bg) {
        int k = bg * 16 + fg;
        auto it = pairs_.find(k);
        if (it != pairs_.end()) return it->second;
        short n = static_cast<short>(pairs_.size() + 1);
        if (n >= COLOR_PAIRS) return 0;
        init_pair(n, fg, static_cast<short>(bg));
        pairs_[k] = n;
        return n;
    }

    void cell_style(uint8_t a, attr_t& attrs, short& pair) {
        attrs = A_NORMAL;
        pair = 0;
        if (!color_ || last_.monochrome) {
            uint8_t m = mono_attribute(a);
            if (m & 0x70) attrs |= A_REVERSE;
            if ((m & 0x07) == 0x01) attrs |= A_UNDERLINE;
            if (m & 0x08) attrs |= A_BOLD;
            if ((m & 0x77) == 0) attrs |= A_INVIS;
            return;
        }
        int fg = a & 0x0F, bg = (a >> 4) & 0x07;
        short cfg = DOS_TO_CURSES[fg & 7];
        if (fg & 8) {
            if (COLORS >= 16)
                cfg = static_cast<short>(cfg + 8);
            else
                attrs |= A_BOLD;
        }
        pair = pair_for(cfg, DOS_TO_CURSES[bg]);
    }

    void draw(const Screen& s) {
        if (too_small()) {
            erase();
            mvaddstr(0, 0, "The screen needs a terminal of at least 80 columns and 25 rows.");
            mvprintw(1, 0, "This one has %d columns and %d rows: please make it larger.", COLS,
                     LINES);
            curs_set(0);
            refresh();
            return;
        }
        for (int r = 0; r < KIT_SCREEN_ROWS; ++r)
            for (int c = 0; c < KIT_SCREEN_COLS; ++c) {
                uint16_t cell = s.at(r, c);
                attr_t attrs;
                short pair;
                cell_style(cell_attr(cell), attrs, pair);
                wchar_t wc[2] = {static_cast<wchar_t>(cp_to_unicode(cell_char(cell), code_page_)),
                                 0};
                cchar_t cc;
                setcchar(&cc, wc, attrs, pair, nullptr);
                mvadd_wch(r, c, &cc);
            }
        move(s.cursor_row, s.cursor_col);
        curs_set(s.cursor_visible ? (s.cursor_shape ? 2 : 1) : 0);
        refresh();
    }

    int code_page_;
    bool taken_ = false;
    bool suspended_ = false;
    bool color_ = false;
    bool fd_owned_ = false;
    int colors_probe_ = 0;
    termios kit_modes_{};   // the key checks' modes while suspended before a screen
    FILE* tty_ = nullptr;
    SCREEN* screen_ = nullptr;
    std::string pending_;
    std::map<int, short> pairs_;
    Screen last_;
    bool have_last_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_terminal_backend(int code_page) {
    return std::make_unique<TerminalBackend>(code_page);
}

}  // namespace kit
