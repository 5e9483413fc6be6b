/*
 * Opens an output file for a DOS path and empties it only after the open descriptor has proved to
 * be a regular file, so a refused place keeps its contents. A separate check answers for a path
 * beforehand without creating anything.
 */
#include "dos/nofollow.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/drives.h"

namespace dos {

BinaryFile create_no_follow(std::string_view dos_path, std::string& host) {
    if (!resolve(dos_path, host, true)) return BinaryFile();
    // O_NONBLOCK keeps a planted FIFO from blocking the open; it is refused below.
    BinaryFile file(::open(host.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!file) return file;
    int fd = file.descriptor();
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return BinaryFile();
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        int saved = errno;
        // Dropping the file may change errno, so the cause of the failure is put back afterwards.
        file = BinaryFile();
        errno = saved;
        return BinaryFile();
    }
    return file;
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
