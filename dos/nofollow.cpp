#include "dos/nofollow.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/drives.h"

namespace dos {

namespace {

// Opens the last place of the path with flags, refusing a link (O_NOFOLLOW)
// and anything not a regular file; emptied when truncate is set.
BinaryFile open_no_follow(std::string_view dos_path, std::string& host, int flags, bool truncate) {
    if (!resolve(dos_path, host, true)) return BinaryFile();
    // O_NONBLOCK keeps a planted FIFO from blocking the open; it is refused below.
    BinaryFile file(::open(host.c_str(), flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!file) return file;
    int fd = file.descriptor();
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return BinaryFile();
    }
    int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0 || (truncate && ::ftruncate(fd, 0) != 0)) {
        int saved = errno;
        file = BinaryFile();
        errno = saved;
        return BinaryFile();
    }
    return file;
}

}  // namespace

BinaryFile create_no_follow(std::string_view dos_path, std::string& host) {
    return open_no_follow(dos_path, host, O_RDWR, true);
}

BinaryFile append_no_follow(std::string_view dos_path, std::string& host) {
    return open_no_follow(dos_path, host, O_WRONLY | O_APPEND, false);
}

bool place_takes_new_file(std::string_view dos_path) {
    std::string host;
    if (!resolve(dos_path, host, true)) return false;
    struct stat st;
    // lstat describes a link itself, so a link fails the regular-file test whatever it points to.
    if (::lstat(host.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

}  // namespace dos
