#include "dos/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/drives.h"

namespace dos {
namespace {

constexpr size_t kRawChunk = 64 * 1024;

// The translating layer under a text-mode stream.
struct TextCookie {
    int fd = -1;
    bool at_ctrl_z = false;   // a Ctrl-Z was read: the text has ended
    bool pending_cr = false;  // a CR was the last raw byte seen
    std::string out;          // translated bytes not yet handed out
    size_t out_pos = 0;
    std::string raw;
};

ssize_t text_read(void* c, char* buf, size_t size) {
    auto* t = static_cast<TextCookie*>(c);
    while (t->out_pos >= t->out.size()) {
        t->out.clear();
        t->out_pos = 0;
        if (t->at_ctrl_z) return 0;
        t->raw.resize(kRawChunk);
        ssize_t n;
        do n = ::read(t->fd, t->raw.data(), t->raw.size());
        while (n < 0 && errno == EINTR);
        if (n < 0) return -1;
        if (n == 0) {
            if (!t->pending_cr) return 0;
            t->pending_cr = false;
            t->out = "\r";
            break;
        }
        const char* p = t->raw.data();
        const char* end = p + n;
        if (t->pending_cr) {
            t->pending_cr = false;
            if (*p != '\n') t->out += '\r';
        }
        while (p < end) {
            // Copy runs without CR or Ctrl-Z in one go.
            const char* stop = p;
            while (stop < end && *stop != '\r' && *stop != '\x1a') ++stop;
            t->out.append(p, stop);
            p = stop;
            if (p == end) break;
            if (*p == '\x1a') {
                t->at_ctrl_z = true;
                break;
            }
            // A CR: dropped before an LF, kept otherwise.
            if (p + 1 == end) {
                t->pending_cr = true;
                ++p;
            } else {
                if (p[1] != '\n') t->out += '\r';
                ++p;
            }
        }
    }
    size_t n = std::min(size, t->out.size() - t->out_pos);
    std::memcpy(buf, t->out.data() + t->out_pos, n);
    t->out_pos += n;
    return static_cast<ssize_t>(n);
}

bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

ssize_t text_write(void* c, const char* buf, size_t size) {
    auto* t = static_cast<TextCookie*>(c);
    std::string tmp;
    tmp.reserve(size + size / 16 + 2);
    for (size_t i = 0; i < size; ++i) {
        if (buf[i] == '\n') tmp += '\r';
        tmp += buf[i];
    }
    if (!write_all(t->fd, tmp.data(), tmp.size())) return -1;
    return static_cast<ssize_t>(size);
}

int text_seek(void* c, off64_t* pos, int whence) {
    auto* t = static_cast<TextCookie*>(c);
    off64_t r = ::lseek64(t->fd, *pos, whence);
    if (r < 0) return -1;
    t->out.clear();
    t->out_pos = 0;
    t->pending_cr = false;
    t->at_ctrl_z = false;
    *pos = r;
    return 0;
}

int text_close(void* c) {
    auto* t = static_cast<TextCookie*>(c);
    int r = ::close(t->fd);
    delete t;
    return r;
}

struct Mode {
    int flags = 0;
    bool text = true;
    bool creates = false;
    std::string c_mode;   // the mode for the C library, without 't'
};

bool parse_mode(const char* mode, Mode& m) {
    if (!mode || !*mode) return false;
    bool plus = std::strchr(mode, '+') != nullptr;
    m.text = std::strchr(mode, 'b') == nullptr;
    switch (mode[0]) {
    case 'r': m.flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; m.creates = true; break;
    case 'a': m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; m.creates = true; break;
    default: return false;
    }
    m.c_mode = mode[0];
    if (plus) m.c_mode += '+';
    return true;
}

}  // namespace

std::FILE* fopen_host(const std::string& host, const char* mode) {
    Mode m;
    if (!parse_mode(mode, m)) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = ::open(host.c_str(), m.flags | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return nullptr;
    }
    if (!m.text) {
        std::FILE* f = ::fdopen(fd, (m.c_mode + "b").c_str());
        if (!f) ::close(fd);
        return f;
    }
    auto* cookie = new TextCookie;
    cookie->fd = fd;
    cookie_io_functions_t io{text_read, text_write, text_seek, text_close};
    std::FILE* f = ::fopencookie(cookie, m.c_mode.c_str(), io);
    if (!f) {
        ::close(fd);
        delete cookie;
        return nullptr;
    }
    if (m.flags & O_APPEND) std::fseek(f, 0, SEEK_END);
    return f;
}

std::FILE* fopen(std::string_view dos_path, const char* mode) {
    Mode m;
    if (!parse_mode(mode, m)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string host;
    if (!resolve(dos_path, host, m.creates)) return nullptr;
    return fopen_host(host, mode);
}

int remove(std::string_view dos_path) {
    std::string host;
    if (!resolve(dos_path, host)) return -1;
    return ::unlink(host.c_str());
}

int rename(std::string_view from, std::string_view to) {
    std::string a, b;
    if (!resolve(from, a)) return -1;
    if (!resolve(to, b, true)) return -1;
    struct stat st;
    if (::lstat(b.c_str(), &st) == 0) {
        errno = EEXIST;   // DOS does not rename over an existing file
        return -1;
    }
    return ::rename(a.c_str(), b.c_str());
}

bool exists(std::string_view dos_path) {
    std::string host;
    return resolve(dos_path, host);
}

std::string host_path(std::string_view dos_path, bool for_create) {
    std::string host;
    if (!resolve(dos_path, host, for_create)) return {};
    return host;
}

}  // namespace dos
