// Opening, deleting and renaming files by DOS name, with DOS text mode.
//
// Modes are the C library's with DOS's 't' and 'b': a mode without 'b' is
// text mode. Text mode reads CR LF as LF and stops at Ctrl-Z, and writes each
// LF as CR LF. Binary mode is untouched. A text stream that can be read
// counts its positions (ftell, fseek) as places in the text as read.
#pragma once

#include <compare>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace dos {

// Opens a file by DOS path. A mode that creates ('w', 'a') reuses an existing
// file found case-insensitively, else creates the upper-case 8.3 name.
std::FILE* fopen(std::string_view dos_path, const char* mode);

// Opens a host path with the same DOS modes (for names the user gave).
std::FILE* fopen_host(const std::string& host_path, const char* mode);

// Creates (or empties) an output file a program makes anew under a fixed
// name ('w' modes only), without following a link: a symbolic link, FIFO,
// device or directory in its place is refused (nothing is emptied, errno
// set), since a project directory is shared by several users.
std::FILE* fcreate_no_follow(std::string_view dos_path, const char* mode);
// The same for appending ('a' modes only): the file is created when missing,
// kept when it is a regular file, refused when anything else stands there.
std::FILE* fappend_no_follow(std::string_view dos_path, const char* mode);

// A stream of a DOS mode ('r' or 'w' modes, which neither create nor empty
// here) on a copy of an open descriptor, at the start of the file: for
// reading back a file a program made, from the file itself rather than by
// its name, which another user may have swapped meanwhile. The descriptor
// stays the caller's; the copy shares its offset. Null with errno set.
std::FILE* fopen_descriptor(int fd, const char* mode);

// 0 on success, -1 with errno set.
int remove(std::string_view dos_path);
int rename(std::string_view from, std::string_view to);
// Deletes a host path the program made itself (a work file): 0, or -1 with
// errno set.
int remove_host(const std::string& host_path);

// true when the DOS path names an existing entry.
bool exists(std::string_view dos_path);

// Where a directory lies on the host (device and inode), so a walk can tell a
// directory it has entered before, whatever name (a link) it came by.
struct DirIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    auto operator<=>(const DirIdentity&) const = default;
};

// true when the DOS path names an existing directory (links followed); its
// identity in *id when given.
bool is_directory(std::string_view dos_path, DirIdentity* id = nullptr);

// A file of the program's own in the host's temporary directory (TMPDIR,
// else /tmp), created anew with a unique name and removed when the object
// ends: for files handed to an outside program (a shell's start-up file).
class TempFile {
public:
    // Writes the bytes into a new file whose name begins with the prefix;
    // path() is empty when it could not be made.
    TempFile(std::string_view prefix, std::string_view bytes);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A stream that closes itself: for files read or written in one routine. A
// writer that must know whether the close failed calls
// std::fclose(file.release()).
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The host path of an existing file, or of the file a create would make; ""
// when the path cannot be resolved.
std::string host_path(std::string_view dos_path, bool for_create = false);

// Reads the first bytes of a file at a host path, at most max, in a few
// system calls and no stream: the count read (0 after a read error), or -1
// with errno set when the file cannot be opened, for reading or with
// for_update for reading and writing, as fopen_host's "rb" or "r+b" would (a
// directory never). whole is set when the read met the end before max bytes.
long read_host_prefix(const std::string& host_path, void* buf, size_t max, bool& whole, bool for_update = false);

// true when standard output is a terminal.
bool stdout_is_terminal();

}  // namespace dos
