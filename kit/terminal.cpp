// The terminal backend's display: ncursesw on the controlling terminal as
// renderer. The keyboard is terminal_input, the signals terminal_signals, the
// bytes that give the terminal back terminal_restore. The only file that
// includes curses.
#include <csignal>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "common/settings.h"
#include "kit/attributes.h"
#include "kit/backend.h"
#include "kit/codepage.h"
#include "kit/notice.h"
#include "kit/terminal_input.h"
#include "kit/terminal_restore.h"
#include "kit/terminal_signals.h"

// Curses last: its macros clash with the kit's key names.
#include <curses.h>
#include <term.h>
#undef tone
#undef cursor_visible
#undef lines
#undef columns

namespace kit {
namespace {

// Holds every signal that can be held while the screen changes hands, so a
// handler never sees the screen half given back (it would send the screen's
// end sequence to the shell's screen, or none while the screen is still up).
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

using term::restore_data;
using term::restore_now;

// One capability's bytes, or null when the terminal has none.
const char* cap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    return !s || s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

constexpr short DOS_TO_CURSES[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool no_color_set() { return qpt::settings().no_color; }

class TerminalBackend final : public Backend {
public:
    explicit TerminalBackend(int code_page) : code_page_(code_page), input_(code_page) {
        input_.on_screen_event = [this] { handle_screen_event(); };
        input_.on_gone = [this] { end(); };
    }
    ~TerminalBackend() override { end(); }

    void present(const Screen& screen) override {
        last_ = screen;
        have_last_ = true;
        if (!taken_) take_over();
        if (term::screen_event_waiting()) handle_screen_event();
        if (suspended_) return;
        draw(screen);
    }

    int read_key(const Screen& screen) override {
        present(screen);
        return input_.read_key([this] { return too_small(); });
    }

    bool key_waiting() override { return input_.key_waiting(); }

    int console_read_key(const Screen& screen) override {
        term::RestoreData& r = restore_data();
        if (!suspended_ || r.fd < 0) return read_key(screen);
        // The key checks' single-key mode, also after a stop in the read.
        r.console_keys = 1;
        tcsetattr(r.fd, TCSANOW, &r.keys);
        // The terminal's own modes come back however the read ends.
        struct Back {
            ~Back() {
                restore_data().console_keys = 0;
                tcsetattr(restore_data().fd, TCSANOW, &restore_data().saved);
            }
        } back;
        return input_.read_key([] { return false; });
    }

    int take_key() override { return input_.take_key(); }

    void tone(int, int) override {
        if (taken_ && !suspended_) {
            beep();
        } else if (restore_data().fd >= 0) {
            ssize_t n = ::write(restore_data().fd, "\a", 1);
            (void)n;
        }
    }

    void set_code_page(int code_page) override {
        code_page_ = code_page;
        input_.set_code_page(code_page);
    }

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
        const term::RestoreData& r = restore_data();
        if (suspended_ || r.fd < 0 || !r.armed) return;
        SignalsHeld held;
        if (taken_) {
            endwin();
        } else if (tcgetattr(r.fd, &kit_modes_) != 0) {
            return;
        }
        tcsetattr(r.fd, TCSANOW, &r.saved);
        restore_data().given_back = 1;
        suspended_ = true;
    }

    void resume(const Screen& screen) override {
        const bool was_suspended = suspended_;
        suspended_ = false;
        if (!taken_) {
            if (was_suspended) tcsetattr(restore_data().fd, TCSANOW, &kit_modes_);
            restore_data().given_back = 0;
            return;
        }
        SignalsHeld held;
        restore_data().given_back = 0;
        refresh();  // curses puts its own modes back
        clearok(curscr, TRUE);
        present(screen);
    }

    void flush() override {}

    void end() override {
        SignalsHeld held;
        if (taken_) {
            if (!suspended_ && !restore_data().given_back) endwin();
            suspended_ = false;
            delscreen(screen_);
            screen_ = nullptr;
            taken_ = false;
            if (tty_) std::fclose(tty_);
            tty_ = nullptr;
        }
        input_.close();
    }

    void check_ready() override {
        if (taken_) return;
        int fd = restore_data().fd;
        const bool opened_here = fd < 0;
        if (opened_here) fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 || !::isatty(fd)) {
            if (fd >= 0 && opened_here) ::close(fd);
            refuse_no_terminal();
        }
        refuse_unless_addressable(qpt::settings().term, fd);
        if (opened_here) ::close(fd);
    }

private:
    [[noreturn]] static void refuse_no_terminal() {
        restore_now();
        std::fprintf(stderr,
                     "No terminal for the screen: run the program in a terminal, or set "
                     "QPT_BACKEND=headless with a key script in QPT_KEYS\n");
        qpt::end_program(1);
    }

    // The terminal must be able to place the cursor: a dumb one (or one the
    // terminal database does not know) would show garbage.
    static void refuse_unless_addressable(const std::string& type, int fd) {
        int err = 0;
        bool known = false, addressable = false;
        if (!type.empty()) {
            TERMINAL* keep = cur_term;
            if (setupterm(type.c_str(), fd, &err) == OK) {
                known = true;
                addressable = cap("cup") != nullptr;
                del_curterm(cur_term);
            }
            set_curterm(keep);
        }
        if (addressable) return;
        restore_now();
        if (type.empty())
            std::fprintf(stderr,
                         "TERM is not set, so the screen cannot be drawn: set TERM to the terminal's type, "
                         "or set QPT_BACKEND=headless with a key script in QPT_KEYS\n");
        else if (!known)
            std::fprintf(stderr,
                         "The terminal type TERM=%s is unknown to the terminal database: set TERM to a type it "
                         "knows, or set QPT_BACKEND=headless with a key script in QPT_KEYS\n",
                         type.c_str());
        else
            std::fprintf(stderr,
                         "This terminal (TERM=%s) cannot place the cursor: run the program in a terminal "
                         "that can, or set QPT_BACKEND=headless with a key script in QPT_KEYS\n",
                         type.c_str());
        qpt::end_program(1);
    }

    void take_over() {
        if (!input_.open()) refuse_no_terminal();
        const std::string& type = qpt::settings().term;
        refuse_unless_addressable(type, restore_data().fd);
        std::setlocale(LC_CTYPE, "");
        const char* cs = nl_langinfo(CODESET);
        if (!cs || std::strcmp(cs, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
        // Curses keeps the modes it finds as the ones to give back: the
        // terminal's own, not the single-key mode of the key checks.
        const term::RestoreData& r = restore_data();
        tcsetattr(r.fd, TCSANOW, &r.saved);
        int fd2 = ::dup(r.fd);
        tty_ = fd2 >= 0 ? ::fdopen(fd2, "r+") : nullptr;
        if (tty_) screen_ = newterm(type.empty() ? nullptr : type.c_str(), tty_, tty_);
        if (!screen_) {
            restore_now();
            std::fprintf(stderr, "Cannot use this terminal for the screen (TERM=%s)\n", type.c_str());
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
        term::clear_screen_bytes();
        term::add_reset_bytes(cap("sgr0"));
        term::add_reset_bytes(cap("cnorm"));
        term::add_reset_bytes(cap("rmcup"));
        term::add_enter_bytes(cap("smcup"));
    }

    bool too_small() const { return LINES < KIT_SCREEN_ROWS || COLS < KIT_SCREEN_COLS; }

    // A resize, or a continue after a stop: after a stop the screen is taken
    // over again as at the start (modes, alternate screen), then repainted
    // whole at the terminal's size.
    void handle_screen_event() {
        bool continued = term::take_continued();
        term::take_resized();
        if (!taken_ || suspended_) return;
        if (continued) {
            term::write_enter_bytes();
            reset_prog_mode();
            curs_set(1);  // the stop showed the cursor: curses must know
        }
        winsize ws{};
        if (ioctl(restore_data().fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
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
            std::vector<std::string> notice = too_small_notice(COLS, LINES);
            for (size_t i = 0; i < notice.size(); ++i) mvaddstr(static_cast<int>(i), 0, notice[i].c_str());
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
                wchar_t wc[2] = {static_cast<wchar_t>(cp_to_unicode(cell_char(cell), code_page_)), 0};
                cchar_t cc;
                setcchar(&cc, wc, attrs, pair, nullptr);
                mvadd_wch(r, c, &cc);
            }
        move(s.cursor_row, s.cursor_col);
        curs_set(s.cursor_visible ? (s.cursor_shape ? 2 : 1) : 0);
        refresh();
    }

    int code_page_;
    term::TerminalInput input_;
    bool taken_ = false;
    bool suspended_ = false;
    bool color_ = false;
    int colors_probe_ = 0;
    termios kit_modes_{};  // the key checks' modes while suspended before a screen
    FILE* tty_ = nullptr;
    SCREEN* screen_ = nullptr;
    std::map<int, short> pairs_;
    Screen last_;
    bool have_last_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_terminal_backend(int code_page) { return std::make_unique<TerminalBackend>(code_page); }

}  // namespace kit
