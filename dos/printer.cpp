/*
 * Turns the printer setting into a target, reports whether that target looks usable, and sends
 * print bytes to it through a buffer. A host file and a program's pipe share one descriptor field,
 * so writing is the same for both and only opening and closing differ. A failure sticks until the
 * next open: once a flush fails, later bytes are dropped and close returns false. The status check
 * neither opens the file nor starts the program, so an open can still fail after it.
 */
#include "dos/printer.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/settings.h"
#include "common/signals.h"

namespace dos {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Writes everything to a descriptor with SIGPIPE held back for the time of
// the write: a reader that has gone away makes the write fail with EPIPE,
// and the signal that came with it is taken off again, unless one was
// already pending before.
bool write_without_sigpipe(int fd, const char* p, std::size_t n) {
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    // Sampled before the write, since afterwards a SIGPIPE that was already waiting could not be
    // told from the one this write raised.
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    qpt::SignalsBlocked blocked({SIGPIPE});
    const bool ok = qpt::write_all(fd, p, n);
    if (!ok && errno == EPIPE && !was_pending) {
        sigset_t pipe_only;
        sigemptyset(&pipe_only);
        sigaddset(&pipe_only, SIGPIPE);
        // A zero timeout makes the wait a poll: it takes the pending SIGPIPE or gives up at once.
        // It has to run while the signal is still blocked, or the signal would be delivered on
        // unblocking.
        const struct timespec none {};
        while (::sigtimedwait(&pipe_only, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    return ok;
}

// "/tmp/lpt" gives "/tmp", "/lpt" gives "/" and a bare "lpt" gives ".".
std::string parent_dir(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

PrinterTarget parse_printer_setting(const std::string& setting) {
    PrinterTarget t;
    if (setting.empty()) return t;
    if (setting[0] != '|') {
        t.kind = PrinterTarget::Kind::file;
        t.path = setting;
        return t;
    }
    std::size_t at = 1;
    while (at < setting.size()) {
        while (at < setting.size() && is_blank(setting[at])) ++at;
        std::size_t end = at;
        while (end < setting.size() && !is_blank(setting[end])) ++end;
        // Trailing blanks leave end equal to at, so no empty argument is added: "|lpr -h " gives
        // "lpr" and "-h".
        if (end > at) t.argv.push_back(setting.substr(at, end - at));
        at = end;
    }
    // A "|" with nothing but blanks after it stays kind none, so argv[0] exists whenever this
    // function returns kind program.
    if (!t.argv.empty()) t.kind = PrinterTarget::Kind::program;
    return t;
}

int printer_status(const PrinterTarget& target) {
    switch (target.kind) {
    case PrinterTarget::Kind::file: {
        struct stat st;
        if (::stat(target.path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return PRINTER_IO_ERROR;
            return ::access(target.path.c_str(), W_OK) == 0 ? PRINTER_READY : PRINTER_IO_ERROR;
        }
        if (errno != ENOENT) return PRINTER_IO_ERROR;
        // Creating a missing file takes write and search permission on its directory.
        return ::access(parent_dir(target.path).c_str(), W_OK | X_OK) == 0 ? PRINTER_READY : PRINTER_IO_ERROR;
    }
    case PrinterTarget::Kind::program: {
        // A name with a '/' comes back as given: it must still be a program.
        const std::string file = find_program(target.argv[0]);
        struct stat st;
        bool found =
            !file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
        return found ? PRINTER_READY : PRINTER_IO_ERROR;
    }
    case PrinterTarget::Kind::none: break;
    }
    return PRINTER_IO_ERROR;
}

int printer_status() { return printer_status(parse_printer_setting(qpt::settings().printer)); }

Printer::~Printer() { close(); }

bool Printer::open(const PrinterTarget& target) {
    close();
    failed_ = false;
    buffer_.clear();
    switch (target.kind) {
    case PrinterTarget::Kind::file:
        fd_ = ::open(target.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        break;
    case PrinterTarget::Kind::program:
        if (start_program_with_pipe(target.argv, child_) == 0) fd_ = child_.input;
        break;
    case PrinterTarget::Kind::none: break;
    }
    return fd_ >= 0;
}

void Printer::write(const char* data, std::size_t n) {
    buffer_.append(data, n);
    if (buffer_.size() >= kBuffer) flush();
}

void Printer::flush() {
    if (buffer_.empty()) return;
    if (fd_ < 0 || failed_ || !write_without_sigpipe(fd_, buffer_.data(), buffer_.size())) failed_ = true;
    // Emptied after a failure too, so a dead printer cannot make the buffer grow without end.
    buffer_.clear();
}

bool Printer::close() {
    // With nothing open this returns false and changes nothing, so open and the destructor can
    // call it at any time.
    if (fd_ < 0 && child_.pid < 0) return false;
    flush();
    bool ok = !failed_;
    if (child_.pid >= 0) {
        // The pipe's write end is fd_; finishing closes it.
        if (finish_program(child_) != 0) ok = false;
    } else if (::close(fd_) != 0) {
        ok = false;
    }
    fd_ = -1;
    child_ = PipedChild{};
    return ok;
}

}  // namespace dos
