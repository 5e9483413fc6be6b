/*
 * Turns the host's partial and interruptible file calls into results that are either whole or an
 * error, around one descriptor per object. A negative fd_ means no file, and the reading, writing
 * and size calls test for it before they reach the host. Offsets go with each pread and pwrite, so
 * the descriptor's own file position is neither used nor moved.
 */
#include "dos/binfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
    if (this != &other) {
        // The self test matters here: a file moved onto itself would otherwise be closed and lose
        // its descriptor.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

BinaryFile::~BinaryFile() {
    if (fd_ >= 0) ::close(fd_);
}

BinaryFile BinaryFile::create(const std::string& host_path) {
    return BinaryFile(::open(host_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

BinaryFile BinaryFile::open_read(const std::string& host_path, bool no_follow) {
    return BinaryFile(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | (no_follow ? O_NOFOLLOW : 0)));
}

BinaryFile BinaryFile::open_own(const std::string& host_path, bool writable) {
    int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    BinaryFile f(::open(host_path.c_str(), flags));
    struct stat st;
    // The type is read from the open descriptor, not the path, so a name swapped after the open
    // cannot change the answer. O_NONBLOCK let a FIFO get this far.
    if (f && (::fstat(f.fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        f.close();
        // Set after the close, which could change errno itself.
        errno = EINVAL;
    }
    return f;
}

long BinaryFile::read_at(int64_t offset, void* buf, size_t n) const {
    if (fd_ < 0 || offset < 0) {
        errno = fd_ < 0 ? EBADF : EINVAL;
        return -1;
    }
    auto* p = static_cast<char*>(buf);
    size_t got = 0;
    while (got < n) {
        // For 100 bytes at offset 50, a first read of 60 is followed by one for 40 at offset 110.
        ssize_t r = ::pread(fd_, p + got, n - got, static_cast<off_t>(offset + static_cast<int64_t>(got)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<long>(got);
}

bool BinaryFile::write_at(int64_t offset, const void* buf, size_t n) {
    if (fd_ < 0 || offset < 0) {
        errno = fd_ < 0 ? EBADF : EINVAL;
        return false;
    }
    const auto* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (w < 0 && errno == EINTR) continue;
        // Bytes written by earlier rounds stay in the file.
        if (w < 0) return false;
        if (w == 0) {  // no progress and no error: the device is full
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

int64_t BinaryFile::append(const void* buf, size_t n) {
    int64_t at = size();
    if (at < 0 || !write_at(at, buf, n)) return -1;
    return at;
}

int64_t BinaryFile::size() const {
    struct stat st;
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool BinaryFile::close() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    int fd = fd_;
    fd_ = -1;
    // The descriptor is gone even when close reports an error; never retry.
    return ::close(fd) == 0;
}

}  // namespace dos
