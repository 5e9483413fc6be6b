#include "dos/rewrite.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/files.h"

namespace dos {

namespace {

// The file to replace (a link's target) and a new temporary file beside it
// with the old file's permission bits (and owner, where allowed): its
// descriptor, or -1 with errno set.
int open_temporary(const std::string& host_path, std::string& target, std::string& temp) {
    // A symbolic link keeps its place: its target is what gets rewritten.
    target = host_path;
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
    temp = target.substr(0, slash + 1) + ".qpt-rewrite-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return -1;
    // The owner may stay ours when we may not give it away; that is no failure.
    // The programs never change their ids, so they are asked once.
    static const uid_t our_uid = ::geteuid();
    static const gid_t our_gid = ::getegid();
    if ((st.st_uid != our_uid || st.st_gid != our_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // keep ours
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0) {
        int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = e;
        return -1;
    }
    return fd;
}

// Renames the whole temporary file over the target, or removes it after a
// failure (errno e): 0, or -1 with errno set.
int finish(bool ok, int e, const std::string& temp, const std::string& target) {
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

}  // namespace

int rewrite_host_file(const std::string& host_path, const std::function<bool(std::FILE* out)>& fill) {
    std::string target, temp;
    int fd = open_temporary(host_path, target, temp);
    if (fd < 0) return -1;
    std::FILE* out = ::fdopen(fd, "wb");
    if (!out) {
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
    return finish(ok, e, temp, target);
}

int rewrite_host_bytes(const std::string& host_path, std::string_view bytes) {
    std::string target, temp;
    int fd = open_temporary(host_path, target, temp);
    if (fd < 0) return -1;
    bool ok = true;
    int e = 0;
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            e = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    return finish(ok, e, temp, target);
}

int rewrite_file(std::string_view dos_path, const std::function<bool(std::FILE* out)>& fill) {
    std::string host = host_path(dos_path);
    if (host.empty()) return -1;
    return rewrite_host_file(host, fill);
}

}  // namespace dos
