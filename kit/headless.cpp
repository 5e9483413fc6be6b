// The headless backend: keys from a script, a log of screens, no terminal.
#include "kit/headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "common/program_exit.h"
#include "kit/backend.h"
#include "kit/codepage.h"
#include "kit/keys.h"

namespace kit {
namespace {

// Runs a program without a terminal: a script text is turned into a list of key codes, and the
// backend hands them out in order through one index that read_key and take_key share. A read_key
// call adds a numbered snapshot of the screen to the log, while tones and shell runs leave
// one-line notes between the snapshots. Reading and parsing the script come first, since the
// constructor takes the finished key list. Asking read_key for a key past the last one ends the
// program.
const std::map<std::string, int>& key_names() {
    static const std::map<std::string, int> names = [] {
        std::map<std::string, int> m = {
            {"esc", KEY_ESC},
            {"enter", KEY_ENTER},
            {"tab", KEY_TAB},
            {"shifttab", KEY_SHIFT_TAB},
            {"backspace", KEY_BACKSPACE},
            {"up", KEY_UP},
            {"down", KEY_DOWN},
            {"left", KEY_LEFT},
            {"right", KEY_RIGHT},
            {"pgup", KEY_PGUP},
            {"pgdn", KEY_PGDN},
            {"home", KEY_HOME},
            {"end", KEY_END},
            {"ins", KEY_INS},
            {"del", KEY_DEL},
            {"ctrlleft", KEY_CTRL_LEFT},
            {"ctrlright", KEY_CTRL_RIGHT},
            {"ctrlhome", KEY_CTRL_HOME},
            {"ctrlend", KEY_CTRL_END},
            {"ctrlenter", KEY_CTRL_ENTER},
            {"ctrlc", KIT_KEY_BREAK},
        };
        // The function key codes are consecutive, so they are computed: F1 gives -(58 + 1) = -59
        // and F10 gives -68, ShiftF1 gives -84 and ShiftF4 gives -87.
        for (int i = 1; i <= 10; ++i) m["f" + std::to_string(i)] = -(58 + i);
        for (int i = 1; i <= 4; ++i) m["shiftf" + std::to_string(i)] = -(83 + i);
        return m;
    }();
    return names;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Adds exactly one key code for a token, whatever its letter case. On failure keys stays as it was
// and why quotes the token as typed.
bool parse_token(const std::string& tok, std::vector<int>& keys, std::string& why) {
    std::string l = lower(tok);
    auto it = key_names().find(l);
    if (it != key_names().end()) {
        keys.push_back(it->second);
        return true;
    }
    if (l.size() == 4 && l.compare(0, 3, "alt") == 0 && kit_alt_key(l[3]) != 0) {
        keys.push_back(kit_alt_key(l[3]));
        return true;
    }
    if (l.size() > 1 && l[0] == '#') {
        char* end = nullptr;
        long v = std::strtol(l.c_str() + 1, &end, 10);
        // The end check refuses trailing text such as #13x, and a number too big for long is
        // clamped by strtol and then fails the range. KIT_KEY_BREAK is 65536, outside the range,
        // so a script can write the break only as CtrlC.
        if (*end == '\0' && v >= -32768 && v <= 32767) {
            keys.push_back(static_cast<int>(v));
            return true;
        }
        why = "bad key code " + tok;
        return false;
    }
    why = "unknown key " + tok;
    return false;
}

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend(std::vector<int> keys, const std::string& log_path, std::string* memory_log, int video_mode,
                    int code_page)
        : keys_(std::move(keys)),
          log_path_(log_path),
          memory_log_(memory_log),
          video_mode_(video_mode),
          code_page_(code_page) {
        if (!log_path.empty()) {
            // Opened for appending, so runs that follow one another can share a log; the screen
            // numbers start at 1 again with each backend.
            log_ = std::fopen(log_path.c_str(), "ab");
            if (!log_) {
                std::fprintf(stderr, "Cannot write the screen log %s (QPT_SCREEN_LOG)\n", log_path.c_str());
                qpt::end_program(1);
            }
        }
    }
    ~HeadlessBackend() override { end(); }

    // Screens drawn between two key reads leave no trace; the log gets what stands when read_key
    // is called.
    void present(const Screen&) override {}

    int read_key(const Screen& screen) override {
        // Logged before the check for a next key, so the final screen is kept too: a script of two
        // keys gives three snapshots, and the third call ends the program.
        write(format_snapshot(screen, ++screens_, code_page_));
        if (next_ >= keys_.size()) {
            flush();
            qpt::end_program(KIT_EXIT_SCRIPT_END);
        }
        return keys_[next_++];
    }

    bool key_waiting() override { return next_ < keys_.size(); }
    // Advances the same index as read_key but logs nothing, so a key taken here is gone for the
    // next read_key.
    int take_key() override { return next_ < keys_.size() ? keys_[next_++] : 0; }

    void tone(int, int) override { write("== tone ==\n"); }
    bool note_shell(const std::string& program) override {
        write("== shell " + program + " ==\n");
        return true;
    }

    int video_mode() override { return video_mode_; }
    void set_code_page(int code_page) override { code_page_ = code_page; }
    void suspend() override {}
    void resume(const Screen&) override {}
    void flush() override {
        if (log_) std::fflush(log_);
    }
    void end() override {
        if (log_) std::fclose(log_);
        // Clearing the pointer lets the destructor call end() again after an explicit end()
        // without closing the file twice.
        log_ = nullptr;
    }

private:
    void write(const std::string& text) {
        if (memory_log_) *memory_log_ += text;
        if (log_) {
            // A log that cannot be written whole must not pass for a run.
            bool ok = std::fwrite(text.data(), 1, text.size(), log_) == text.size();
            // Flushing at each write keeps the log current if the program dies later, and brings a
            // write error to light here rather than at the close.
            if (std::fflush(log_) != 0) ok = false;
            if (!ok) {
                std::fprintf(stderr, "Cannot write the screen log %s (QPT_SCREEN_LOG)\n", log_path_.c_str());
                std::fclose(log_);
                // Cleared before the program ends, so that a later flush() or end() does not touch
                // the closed file.
                log_ = nullptr;
                qpt::end_program(1);
            }
        }
    }

    std::vector<int> keys_;
    std::string log_path_;
    size_t next_ = 0;
    std::FILE* log_ = nullptr;
    std::string* memory_log_;
    int video_mode_;
    int code_page_;
    int screens_ = 0;
};

}  // namespace

bool read_key_script_file(const std::string& path, std::string& script, std::string& why) {
    // Non-blocking, so that a FIFO in the place is refused, not waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Checks the open descriptor, not the path, so the file examined is the very one read below
    // even if the path is replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ok = false;
    } else if (ok && st.st_size > KIT_MAX_KEY_SCRIPT) {
        why = "larger than 1 MiB";
        ok = false;
    }
    // From here script holds only this file's bytes; after a failed read it may hold the part read
    // so far.
    script.clear();
    while (ok) {
        char buf[65536];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (script.size() + static_cast<size_t>(n) > static_cast<size_t>(KIT_MAX_KEY_SCRIPT)) {
            why = "larger than 1 MiB";  // grew since it was looked at
            ok = false;
        } else {
            script.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return ok;
}

// Appends to keys without clearing it, and keys parsed before an error stay there. For example, F1
// "Hi" #13 adds -59, 72, 105 and 13.
bool parse_key_script(const std::string& script, int code_page, std::vector<int>& keys, std::string& error) {
    size_t pos = 0;
    int line = 1;
    bool line_start = true;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(line) + ": " + why;
        return false;
    };
    while (pos < script.size()) {
        char c = script[pos];
        if (c == '\n') {
            ++line;
            line_start = true;
            ++pos;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos;
            continue;
        }
        // Leading blanks leave line_start set, so an indented comment counts; after a key on the
        // same line, ';' is read as a token and refused. The skip stops at the newline so that the
        // branch above counts the line.
        if (c == ';' && line_start) {
            while (pos < script.size() && script[pos] != '\n') ++pos;
            continue;
        }
        line_start = false;
        if (c == '"') {
            // Text has no escape for a quote; a quote character is typed as #34. An empty text
            // adds no key.
            size_t end = script.find('"', pos + 1);
            if (end == std::string::npos) return fail("text without its closing quote");
            for (size_t i = pos + 1; i < end;) {
                char32_t ch;
                int n = decode_utf8(script, i, ch);
                if (n <= 0) return fail("text that is not UTF-8");
                int b = unicode_to_cp(ch, code_page);
                if (b < 0) return fail("a character the code page does not have");
                // Text may span lines: the newline is counted for error messages and also typed,
                // as code 10, which is KEY_CTRL_ENTER.
                if (ch == '\n') ++line;
                keys.push_back(b);
                i += static_cast<size_t>(n);
            }
            pos = end + 1;
            continue;
        }
        // A quote ends a token as a blank does, so Tab"ab" gives Tab, a and b.
        size_t end = pos;
        while (end < script.size() && !std::isspace(static_cast<unsigned char>(script[end])) && script[end] != '"')
            ++end;
        std::string why;
        if (!parse_token(script.substr(pos, end - pos), keys, why)) return fail(why);
        pos = end;
    }
    return true;
}

std::string format_snapshot(const Screen& screen, int number, int code_page) {
    std::string out = "== screen " + std::to_string(number) + " cursor " + std::to_string(screen.cursor_row) + "," +
                      std::to_string(screen.cursor_col) + " ==\n";
    for (int r = 0; r < Screen::ROWS; ++r) {
        // Control bytes come out as their glyphs and byte 0 as a blank, so a cell holding 10
        // cannot break the row.
        for (int c = 0; c < Screen::COLS; ++c) append_utf8(out, cp_to_unicode(cell_char(screen.at(r, c)), code_page));
        out += '\n';
    }
    static const char hex[] = "0123456789ABCDEF";
    for (int r = 0; r < Screen::ROWS; ++r) {
        for (int c = 0; c < Screen::COLS; ++c) {
            uint8_t a = cell_attr(screen.at(r, c));
            if (c) out += ' ';
            // High four bits first: attribute 0x2A is written as 2A.
            out += hex[a >> 4];
            out += hex[a & 15];
        }
        out += '\n';
    }
    return out;
}

std::unique_ptr<Backend> make_headless_backend(std::vector<int> keys, const std::string& log_path,
                                               std::string* memory_log, int video_mode, int code_page) {
    return std::make_unique<HeadlessBackend>(std::move(keys), log_path, memory_log, video_mode, code_page);
}

}  // namespace kit
