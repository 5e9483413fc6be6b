#include "dos/rewrite.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/files.h"

namespace dos {

int rewrite_host_file(const std::string& host_path, const std::function<bool(std::FILE* out)>& fill) {
    // A symbolic link keeps its place: its target is what gets rewritten.
    std::string target = host_path;
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) return -1;
    if (S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (!::realpath(host_path.c_str(), real)) return -1;
        target = real;
        if (::stat(target.c_str(), &st) != 0) return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }

    size_t slash = target.rfind('/');
    std::string temp = target.substr(0, slash + 1) + ".qpt-rewrite-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return -1;
    // The owner may stay ours when we may not give it away; that is no failure.
    // The programs never change their ids, so they are asked once.
    static const uid_t our_uid = ::geteuid();
    static const gid_t our_gid = ::getegid();
    if ((st.st_uid != our_uid || st.st_gid != our_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // keep ours
    }
    std::FILE* out = nullptr;
    if (::fchmod(fd, st.st_mode & 07777) != 0 || !(out = ::fdopen(fd, "wb"))) {
        int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = e;
        return -1;
    }

    // A buffer of our own spares the stream's probe of the descriptor.
    char buffer[32 * 1024];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    errno = 0;
    bool ok = fill(out);
    int e = ok ? 0 : (errno ? errno : EIO);
    if (ok && (std::fflush(out) != 0 || std::ferror(out))) {
        ok = false;
        e = errno ? errno : EIO;
    }
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        e = errno ? errno : EIO;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = e;
        return -1;
    }
    return 0;
}

int rewrite_file(std::string_view dos_path, const std::function<bool(std::FILE* out)>& fill) {
    std::string host = host_path(dos_path);
    if (host.empty()) return -1;
    return rewrite_host_file(host, fill);
}

}  // namespace dos
