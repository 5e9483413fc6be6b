/*
 * Formats each message once into a shared buffer and sends that text to the log, the screen or
 * both. One LogState holds the open file and the failure flag; after a failed write the file is
 * closed and later log output is dropped, while the screen goes on.
 */
#include "qlxxref/log.h"

#include <cstdarg>
#include <string>
#include <string_view>

#include "common/program_exit.h"
#include "dos/files.h"

namespace qlx {
namespace {

// Formats into a buffer kept between messages, so a message allocates
// nothing once the buffer has grown to the longest one.
std::string_view vformat(const char* fmt, va_list ap) {
    static std::string out(256, '\0');
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and ap stays fresh for the
    // second pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(out.data(), out.size(), fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    // n leaves out the closing NUL: in 256 bytes a text of 255 fits, and one of 256 grows the
    // buffer to 257.
    if (static_cast<size_t>(n) >= out.size()) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, ap);
    }
    return std::string_view(out.data(), static_cast<size_t>(n));
}

void to_screen(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// A log that lost bytes is said so once; the run goes on without it and
// ends with exit code 1.
void log_failed() {
    LogState& s = log_state();
    if (s.log) std::fclose(s.log);
    s.log = nullptr;
    // Goes straight to to_screen: screen_message would format over the buffer that log_message has
    // yet to show on the screen.
    if (!s.failed) to_screen("Error writing " + s.name + "\n");
    s.failed = true;
}

void to_log(std::string_view text, bool lf_cr) {
    std::FILE* f = log_state().log;
    if (!f) return;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (ok && lf_cr && !text.empty() && text.back() == '\n') ok = std::fputc('\r', f) != EOF;
    if (!ok || std::ferror(f)) log_failed();
}

}  // namespace

LogState& log_state() {
    static LogState s;
    return s;
}

bool open_log(const std::string& dos_name) {
    // Comes before the reset below, which would otherwise drop the handle of a log still open.
    close_log();
    LogState& s = log_state();
    s = LogState{};
    s.log = dos::fcreate_no_follow(dos_name, "wb");
    s.name = dos_name;
    return s.log != nullptr;
}

bool close_log() {
    LogState& s = log_state();
    if (s.log) {
        // A write error seen earlier counts as failure even when fclose itself succeeds.
        bool ok = !std::ferror(s.log);
        if (std::fclose(s.log) != 0) ok = false;
        s.log = nullptr;
        if (!ok) {
            if (!s.failed) to_screen("Error writing " + s.name + "\n");
            s.failed = true;
        }
    }
    return !s.failed;
}

void log_message(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string_view text = vformat(fmt, ap);
    va_end(ap);
    to_log(text, true);
    to_screen(text);
}

void screen_message(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string_view text = vformat(fmt, ap);
    va_end(ap);
    to_screen(text);
}

void log_raw(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string_view text = vformat(fmt, ap);
    va_end(ap);
    to_log(text, false);
}

void fatal_exit(int code) {
    std::fflush(stdout);
    close_log();
    qpt::end_program(code);
}

}  // namespace qlx
