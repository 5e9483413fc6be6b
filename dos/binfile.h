// A binary file that owns its descriptor: reads and writes at byte offsets,
// every host call checked.
//
// Work files, lists and stores a program makes for itself go through it, so
// no program opens, writes or closes a descriptor by hand. A short read is
// only ever the end of the file; a write either writes every byte (retrying
// after EINTR and partial writes) or fails with errno set. Moving a file
// hands its descriptor on; destroying one closes it (call close() to learn
// whether the close itself failed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dos {

class BinaryFile {
public:
    BinaryFile() = default;
    // Takes over an open descriptor (-1: no file).
    explicit BinaryFile(int fd) : fd_(fd) {}
    BinaryFile(BinaryFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    BinaryFile& operator=(BinaryFile&& other) noexcept;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    ~BinaryFile();

    // Creates the host file, or empties an existing one, for reading and
    // writing. Not open, with errno set, when that fails.
    static BinaryFile create(const std::string& host_path);
    // Opens an existing host file for reading only; with no_follow a
    // symbolic link in the last place is refused.
    static BinaryFile open_read(const std::string& host_path, bool no_follow = false);

    // Opens an existing regular host file for reading, or for reading and
    // writing, without following a symbolic link in the last place and
    // without waiting on a FIFO put there: not open (errno set) for anything
    // but a regular file. For a program's own scratch file in a shared place.
    static BinaryFile open_own(const std::string& host_path, bool writable);

    bool is_open() const { return fd_ >= 0; }
    explicit operator bool() const { return is_open(); }
    int descriptor() const { return fd_; }
    // Hands the descriptor over (to a stream); the file is then not open.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

    // Reads up to n bytes at offset: the count read (less than n only at the
    // end of the file), or -1 with errno set.
    long read_at(int64_t offset, void* buf, size_t n) const;
    // Writes all n bytes at offset (a hole before it reads as zero bytes):
    // true, or false with errno set.
    bool write_at(int64_t offset, const void* buf, size_t n);
    // Writes all n bytes at the end: the offset written at, or -1 with errno.
    int64_t append(const void* buf, size_t n);
    // The file's size in bytes, or -1 with errno set.
    int64_t size() const;
    // Closes the file: true, or false with errno set (also when not open).
    bool close();

private:
    int fd_ = -1;
};

}  // namespace dos
