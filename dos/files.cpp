#include "dos/files.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/signals.h"
#include "dos/binfile.h"
#include "dos/drives.h"
#include "dos/nofollow.h"

namespace dos {
namespace {

constexpr size_t kRawChunk = 64 * 1024;

// The translating layer under a text-mode stream.
struct TextCookie {
    int fd = -1;
    bool at_ctrl_z = false;   // a Ctrl-Z was read: the text ends with the raw bytes held
    bool pending_cr = false;  // a CR was the last raw byte: its fate waits for the next byte
    std::string raw;          // raw bytes read, cut at a Ctrl-Z
    size_t raw_pos = 0;       // the first raw byte not translated yet
    size_t raw_end = 0;
    size_t raw_read = 0;    // raw bytes the last read took from the file, a Ctrl-Z and after included
    bool readable = false;  // the descriptor can be read: positions are places in the text
    off64_t text_pos = 0;   // the place in the text that the next read or write has
};

// Reads the next raw chunk: 1 when there is something to translate (raw
// bytes, or the end of the file deciding a pending CR), 0 the text has
// ended, -1 a read error.
int refill(TextCookie& t) {
    if (t.at_ctrl_z) return 0;
    t.raw.resize(kRawChunk);
    ssize_t n;
    do n = ::read(t.fd, t.raw.data(), t.raw.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    t.raw_pos = 0;
    t.raw_end = t.raw_read = static_cast<size_t>(n);
    if (const void* z = std::memchr(t.raw.data(), '\x1a', t.raw_end)) {
        t.raw_end = static_cast<size_t>(static_cast<const char*>(z) - t.raw.data());
        t.at_ctrl_z = true;
    }
    return n > 0 || t.pending_cr ? 1 : 0;
}

// Copies the bytes before the first CR of src[0, span) to dst; their count
// (span when there is no CR). Whole 16-byte stretches go at once; bytes
// past the CR may be copied too, inside dst's span, for the caller to write
// over.
size_t copy_to_cr(char* dst, const char* src, size_t span) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= span; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), b);
        if (const int at = _mm_movemask_epi8(_mm_cmpeq_epi8(b, cr))) return i + static_cast<size_t>(__builtin_ctz(at));
    }
#endif
    const char* found = static_cast<const char*>(std::memchr(src + i, '\r', span - i));
    const size_t run = found ? static_cast<size_t>(found - src) : span;
    std::memcpy(dst + i, src + i, run - i);
    return run;
}

#if defined(__SSE2__)
// Whole 32-byte stretches while the raw bytes and the buffer's room both
// reach 64 bytes past pos and n, each CR LF becoming its LF on the way and
// any other CR kept. Up to two CRs a stretch go without a branch on where
// they are (where a line ends is no pattern a branch can learn): the
// stretch is stored, then again from past each dropped CR one place back,
// a later store writing over what an earlier one put past its end. One
// bound serves both sides: the buffer fills no faster than the raw bytes
// go, so a bound from both, taken again when reached, keeps to each.
[[gnu::always_inline]] inline void translate_stretches(const char* raw, size_t& pos, size_t end, char* buf, size_t& n,
                                                       size_t size) {
    constexpr size_t kStretch = 32, kReach = 2 * kStretch;
    const __m128i cr = _mm_set1_epi8('\r');
    auto load = [](const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto store = [](char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    auto copy = [&](char* to, const char* from) {
        store(to, load(from));
        store(to + 16, load(from + 16));
    };
    for (;;) {
        const size_t bound = pos + std::min(end - pos, size - n);
        if (bound - pos <= kReach) return;
        do {
            const char* const src = raw + pos;
            char* const out = buf + n;
            const __m128i b0 = load(src), b1 = load(src + 16);
            store(out, b0);
            store(out + 16, b1);
            const uint64_t crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b0, cr))) |
                                 static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b1, cr))) << 16;
            const uint64_t rest = crs & (crs - 1);
            if (rest & (rest - 1)) {  // three CRs or more: the first alone
                const size_t k = static_cast<size_t>(__builtin_ctzll(crs));
                const size_t dropped = src[k + 1] == '\n';
                pos += k + 1;
                n += k + 1 - dropped;
                continue;
            }
            // No CR: k1 = k2 = 32, past the stretch, and nothing is dropped.
            const size_t k1 = static_cast<size_t>(__builtin_ctzll(crs | uint64_t{1} << kStretch));
            const size_t k2 = static_cast<size_t>(__builtin_ctzll(rest | uint64_t{1} << kStretch));
            const size_t d1 = (k1 < kStretch) & (src[k1 + 1] == '\n');
            const size_t d2 = (k2 < kStretch) & (src[k2 + 1] == '\n');
            copy(out + k1, src + k1 + d1);
            copy(out + k2 - d1, src + k2 + d2);
            pos += kStretch;
            n += kStretch - d1 - d2;
        } while (bound - pos > kReach);
    }
}
#endif

// Translates raw bytes straight into the stream's buffer: a CR before an LF
// is dropped, any other CR kept.
ssize_t text_read(void* c, char* buf, size_t size) {
    auto* t = static_cast<TextCookie*>(c);
    if (size == 0) return 0;
    size_t n = 0;
    while (n == 0) {  // a lone CR at a chunk's end yields nothing yet
        if (t->raw_pos == t->raw_end) {
            int r = refill(*t);
            if (r <= 0) return r;
            if (t->pending_cr) {
                t->pending_cr = false;
                if (t->raw_pos == t->raw_end || t->raw[t->raw_pos] != '\n') buf[n++] = '\r';
            }
        }
        // Locals: the stores into buf could otherwise be taken to change *t.
        const char* raw = t->raw.data();
        size_t pos = t->raw_pos;
        const size_t end = t->raw_end;
#if defined(__SSE2__)
        // Stretches without a branch on their CRs first, then 16-byte ones
        // while both sides have room, each CR LF becoming its LF on the way; any other CR,
        // and the last bytes, go the way below.
        translate_stretches(raw, pos, end, buf, n, size);
        {
            const __m128i cr = _mm_set1_epi8('\r');
            while (end - pos >= 16 && size - n >= 16) {
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + pos));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(buf + n), b);
                const int at = _mm_movemask_epi8(_mm_cmpeq_epi8(b, cr));
                if (at == 0) {
                    pos += 16;
                    n += 16;
                    continue;
                }
                const size_t k = static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(at)));
                if (pos + k + 1 >= end || raw[pos + k + 1] != '\n') {
                    pos += k;
                    n += k;
                    break;
                }
                pos += k + 1;  // the CR dropped; its LF is the next byte
                n += k;
            }
        }
#endif
        while (pos < end && n < size) {
            const size_t span = std::min(end - pos, size - n);
            const size_t run = copy_to_cr(buf + n, raw + pos, span);
            n += run;
            pos += run;
            if (run == span) continue;
            ++pos;  // past the CR
            if (pos == end) {
                if (t->at_ctrl_z)
                    buf[n++] = '\r';  // the last byte of the text
                else
                    t->pending_cr = true;
            } else if (raw[pos] != '\n') {
                buf[n++] = '\r';
            }
        }
        t->raw_pos = pos;
    }
    t->text_pos += static_cast<off64_t>(n);
    return static_cast<ssize_t>(n);
}

ssize_t text_write(void* c, const char* buf, size_t size) {
    auto* t = static_cast<TextCookie*>(c);
    // Each LF leaves as CR LF; the runs between are copied whole.
    std::string tmp;
    tmp.reserve(size + size / 16 + 2);
    for (const char *p = buf, *end = buf + size; p < end;) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* stop = lf ? static_cast<const char*>(lf) : end;
        tmp.append(p, static_cast<size_t>(stop - p));
        if (!lf) break;
        tmp += "\r\n";
        p = stop + 1;
    }
    if (!qpt::write_all(t->fd, tmp.data(), tmp.size())) return -1;
    t->text_pos += static_cast<off64_t>(size);
    return static_cast<ssize_t>(size);
}

// Walks the file's text from its start until `target` text bytes lie behind
// (or the text ends): `raw` is then the file offset reached and `text` the
// text bytes behind it. A CR LF pair is one text byte and never split.
// `ctrl_z`: the text ended at a Ctrl-Z before the target.
bool scan_text(int fd, off64_t target, off64_t& raw, off64_t& text, bool& ctrl_z) {
    ctrl_z = false;
    std::string buf(kRawChunk, '\0');
    off64_t at = 0;
    bool cr = false;
    raw = text = 0;
    for (;;) {
        ssize_t n = ::pread64(fd, buf.data(), buf.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            const off64_t here = at + i;
            const char b = buf[static_cast<size_t>(i)];
            if (cr) {
                cr = false;
                ++text;
                if (b == '\n') {
                    raw = here + 1;
                    continue;
                }
                raw = here;
            }
            if (text == target) return true;
            if (b == '\x1a') {
                ctrl_z = true;
                return true;
            }
            if (b == '\r') {
                cr = true;
                continue;
            }
            ++text;
            raw = here + 1;
        }
        at += n;
    }
    if (cr) {
        ++text;
        raw = at;
    }
    return true;
}

// Positions of a text stream are places in the text as read, so a place
// told by ftell is where fseek goes back to, whatever CR LF pairs precede
// it. A write-only stream cannot be walked: its positions are file offsets.
int text_seek(void* c, off64_t* pos, int whence) {
    auto* t = static_cast<TextCookie*>(c);
    off64_t target = *pos, raw = 0;
    bool ctrl_z = false;
    if (whence == SEEK_CUR && *pos == 0) {
        // The place stays; the descriptor steps back over the raw bytes held
        // here, so what comes next (a read or a write) starts at the place.
        off64_t held = static_cast<off64_t>(t->raw_read - t->raw_pos) + (t->pending_cr ? 1 : 0);
        if (held > 0 && ::lseek64(t->fd, -held, SEEK_CUR) < 0) return -1;
        target = t->text_pos;
    } else if (!t->readable) {
        raw = ::lseek64(t->fd, *pos, whence);
        if (raw < 0) return -1;
        target = raw;
    } else {
        off64_t text = 0;
        if (whence == SEEK_CUR) {
            target += t->text_pos;
        } else if (whence == SEEK_END) {
            if (!scan_text(t->fd, INT64_MAX, raw, text, ctrl_z)) return -1;
            target += text;
        } else if (whence != SEEK_SET) {
            errno = EINVAL;
            return -1;
        }
        if (target < 0) {
            errno = EINVAL;
            return -1;
        }
        if (!scan_text(t->fd, target, raw, text, ctrl_z)) return -1;
        if (ctrl_z)
            target = text;  // nothing lies past a Ctrl-Z: the place is the text's end
        else
            raw += target - text;  // past the end of the text: as far past its end
        if (::lseek64(t->fd, raw, SEEK_SET) < 0) return -1;
    }
    t->raw_pos = t->raw_end = t->raw_read = 0;
    t->pending_cr = false;
    t->at_ctrl_z = ctrl_z;
    t->text_pos = target;
    *pos = target;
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
    std::string c_mode;  // the mode for the C library, without 't'
};

bool parse_mode(const char* mode, Mode& m) {
    if (!mode || !*mode) return false;
    bool plus = std::strchr(mode, '+') != nullptr;
    m.text = std::strchr(mode, 'b') == nullptr;
    switch (mode[0]) {
    case 'r': m.flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w':
        m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        m.creates = true;
        break;
    case 'a':
        m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        m.creates = true;
        break;
    default: return false;
    }
    m.c_mode = mode[0];
    if (plus) m.c_mode += '+';
    return true;
}

// A stream of the mode on an open descriptor, which it then owns.
std::FILE* stream_on(int fd, const Mode& m) {
    if (!m.text) {
        std::FILE* f = ::fdopen(fd, (m.c_mode + "b").c_str());
        if (!f) {
            int e = errno;
            ::close(fd);
            errno = e;
        }
        return f;
    }
    auto* cookie = new TextCookie;
    cookie->fd = fd;
    cookie->readable = (m.flags & O_ACCMODE) != O_WRONLY;
    cookie_io_functions_t io{text_read, text_write, text_seek, text_close};
    std::FILE* f = ::fopencookie(cookie, m.c_mode.c_str(), io);
    if (!f) {
        int e = errno;
        ::close(fd);
        delete cookie;
        errno = e;
        return nullptr;
    }
    if (m.flags & O_APPEND) std::fseek(f, 0, SEEK_END);
    return f;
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
    return stream_on(fd, m);
}

std::FILE* fcreate_no_follow(std::string_view dos_path, const char* mode) {
    Mode m;
    if (!parse_mode(mode, m) || mode[0] != 'w') {
        errno = EINVAL;
        return nullptr;
    }
    std::string host;
    BinaryFile file = create_no_follow(dos_path, host);
    if (!file) return nullptr;
    // The descriptor is open for reading and writing; the stream keeps to
    // its mode (a 'w' text stream counts file offsets, as fopen's does).
    return stream_on(file.release(), m);
}

std::FILE* fappend_no_follow(std::string_view dos_path, const char* mode) {
    Mode m;
    if (!parse_mode(mode, m) || mode[0] != 'a') {
        errno = EINVAL;
        return nullptr;
    }
    std::string host;
    BinaryFile file = append_no_follow(dos_path, host);
    if (!file) return nullptr;
    return stream_on(file.release(), m);
}

std::FILE* fopen_descriptor(int fd, const char* mode) {
    Mode m;
    if (!parse_mode(mode, m) || mode[0] == 'a') {
        errno = EINVAL;
        return nullptr;
    }
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    if (::lseek(copy, 0, SEEK_SET) < 0) {
        int e = errno;
        ::close(copy);
        errno = e;
        return nullptr;
    }
    return stream_on(copy, m);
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

int remove_host(const std::string& host_path) { return ::unlink(host_path.c_str()); }

int rename(std::string_view from, std::string_view to) {
    std::string a, b;
    if (!resolve(from, a)) return -1;
    if (!resolve(to, b, true)) return -1;
    struct stat st;
    if (::lstat(b.c_str(), &st) == 0) {
        errno = EEXIST;  // DOS does not rename over an existing file
        return -1;
    }
    return ::rename(a.c_str(), b.c_str());
}

bool exists(std::string_view dos_path) {
    std::string host;
    return resolve(dos_path, host);
}

TempFile::TempFile(std::string_view prefix, std::string_view bytes) {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir == '/' ? dir : "/tmp") + "/" + std::string(prefix) + "XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0) return;
    BinaryFile file(fd);
    bool ok = file.write_at(0, bytes.data(), bytes.size());
    if (!file.close() || !ok) {
        ::unlink(name.c_str());
        return;
    }
    path_ = name;
}

TempFile::~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
}

bool is_directory(std::string_view dos_path, DirIdentity* id) {
    std::string host;
    struct stat st;
    if (!resolve(dos_path, host) || ::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (id) *id = DirIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

std::string host_path(std::string_view dos_path, bool for_create) {
    std::string host;
    if (!resolve(dos_path, host, for_create)) return {};
    return host;
}

long read_host_prefix(const std::string& host_path, void* buf, size_t max, bool& whole, bool for_update) {
    whole = false;
    int fd = ::open(host_path.c_str(), (for_update ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return -1;
    size_t got = 0;
    bool failed = false;
    while (got < max) {
        ssize_t n = ::read(fd, static_cast<char*>(buf) + got, max - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) {
            whole = true;
            break;
        }
        got += static_cast<size_t>(n);
    }
    int e = errno;
    ::close(fd);
    if (failed && got == 0 && e == EISDIR) {
        errno = e;
        return -1;
    }
    if (failed) {
        whole = false;
        return 0;
    }
    return static_cast<long>(got);
}

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace dos
