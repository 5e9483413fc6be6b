#include "dos/rewrite.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/signals.h"
#include "dos/files.h"

namespace dos {

namespace {

// The process's umask, asked once: the programs never change it.
mode_t process_umask() {
    static const mode_t mask = [] {
        mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

// A new temporary file beside target with the mode and owner given (owner
// kept ours when it may not be given away): its descriptor and name, or -1
// with errno set.
int open_temporary(const std::string& target, mode_t mode, uid_t uid, gid_t gid, std::string& temp) {
    size_t slash = target.rfind('/');
    temp = target.substr(0, slash + 1) + ".qpt-rewrite-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return -1;
    // The programs never change their ids, so they are asked once.
    static const uid_t our_uid = ::geteuid();
    static const gid_t our_gid = ::getegid();
    if ((uid != our_uid || gid != our_gid) && ::fchown(fd, uid, gid) != 0) {
        // keep ours
    }
    // mkstemp made it 0600 under the umask; a file of that mode needs no
    // change.
    bool has_mode = (mode & 07777) == 0600 && (process_umask() & 0600) == 0;
    if (!has_mode && ::fchmod(fd, mode & 07777) != 0) {
        int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = e;
        return -1;
    }
    return fd;
}

// Renames the whole temporary file over target, or removes it after a
// failure (errno e): 0, or -1 with errno set.
int rename_over(bool ok, int e, const std::string& temp, const std::string& target) {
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

// Writes fill's bytes to a temporary file beside target and renames it over
// target: mode and owner for the new file (owner kept ours when it may not be
// given away). Sets *step to where a failure happened.
int write_and_rename(const std::string& target, mode_t mode, uid_t uid, gid_t gid,
                     const std::function<bool(std::FILE* out)>& fill, ReplaceStep* step) {
    auto failed = [&](ReplaceStep at) {
        if (step) *step = at;
        return -1;
    };
    std::string temp;
    int fd = open_temporary(target, mode, uid, gid, temp);
    if (fd < 0) return failed(ReplaceStep::open);
    std::FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = e;
        return failed(ReplaceStep::open);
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
    if (rename_over(ok, e, temp, target) != 0) return failed(ReplaceStep::write);
    return 0;
}

// The file a rewrite replaces: a symbolic link's target (the link keeps its
// place), which must be a regular file. false with errno set.
bool rewrite_target(const std::string& host_path, std::string& target, struct stat& st) {
    target = host_path;
    if (::lstat(target.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (!::realpath(host_path.c_str(), real)) return false;
        target = real;
        if (::stat(target.c_str(), &st) != 0) return false;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    return true;
}

mode_t new_file_mode() { return 0666 & ~process_umask(); }

}  // namespace

int rewrite_host_file(const std::string& host_path, const std::function<bool(std::FILE* out)>& fill) {
    std::string target;
    struct stat st;
    if (!rewrite_target(host_path, target, st)) return -1;
    return write_and_rename(target, st.st_mode, st.st_uid, st.st_gid, fill, nullptr);
}

int rewrite_host_bytes(const std::string& host_path, std::string_view bytes) {
    std::string target, temp;
    struct stat st;
    if (!rewrite_target(host_path, target, st)) return -1;
    int fd = open_temporary(target, st.st_mode, st.st_uid, st.st_gid, temp);
    if (fd < 0) return -1;
    bool ok = qpt::write_all(fd, bytes.data(), bytes.size());
    int e = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    return rename_over(ok, e, temp, target);
}

int replace_host_file(const std::string& host_path, const std::function<bool(std::FILE* out)>& fill,
                      ReplaceStep* step) {
    if (step) *step = ReplaceStep::none;
    struct stat st;
    mode_t mode = new_file_mode();
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::lstat(host_path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            mode = st.st_mode;
            uid = st.st_uid;
            gid = st.st_gid;
        } else if (!S_ISLNK(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            if (step) *step = ReplaceStep::open;
            return -1;
        }
    } else if (errno != ENOENT) {
        if (step) *step = ReplaceStep::open;
        return -1;
    }
    return write_and_rename(host_path, mode, uid, gid, fill, step);
}

int rewrite_file(std::string_view dos_path, const std::function<bool(std::FILE* out)>& fill) {
    std::string host = host_path(dos_path);
    if (host.empty()) return -1;
    return rewrite_host_file(host, fill);
}

int replace_file(std::string_view dos_path, const std::function<bool(std::FILE* out)>& fill, ReplaceStep* step) {
    std::string host = host_path(dos_path, true);
    if (host.empty()) {
        if (step) *step = ReplaceStep::open;
        return -1;
    }
    return replace_host_file(host, fill, step);
}

}  // namespace dos
