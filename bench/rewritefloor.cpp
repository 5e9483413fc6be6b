// The floor of a drawing rewrite: rewritefloor <directory>.
//
// For each drawing (*.DBF in any case) under the directory, reads it whole,
// writes its bytes to a temporary file in its own directory and renames that
// over the drawing, with no fsync: the least a safe rewrite of every drawing
// of a scope costs, without any cross-referencing. Prints the number of
// drawings rewritten.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool is_drawing(const char* name) {
    size_t n = std::strlen(name);
    return n > 4 && strcasecmp(name + n - 4, ".DBF") == 0;
}

bool read_all(int fd, std::vector<char>& bytes) {
    bytes.clear();
    char buf[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.insert(bytes.end(), buf, buf + got);
    }
}

bool write_all(int fd, const std::vector<char>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

bool rewrite(const std::string& dir, const std::string& path, std::vector<char>& bytes) {
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    bool ok = read_all(in, bytes);
    ::close(in);
    if (!ok) return false;
    std::string temp = dir + "/.qpt-rewrite-XXXXXX";
    int out = ::mkstemp(temp.data());
    if (out < 0) return false;
    ok = write_all(out, bytes);
    if (::close(out) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Rewrites the drawings of one directory, then descends into its
// sub-directories; false on the first failure.
bool walk(const std::string& dir, long& count, std::vector<char>& bytes) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    std::vector<std::string> drawings, subdirs;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string path = dir + "/" + e->d_name;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            subdirs.push_back(path);
        else if (type == DT_REG && is_drawing(e->d_name))
            drawings.push_back(path);
    }
    ::closedir(d);
    for (const std::string& path : drawings) {
        if (!rewrite(dir, path, bytes)) {
            std::fprintf(stderr, "rewritefloor: %s: %s\n", path.c_str(), std::strerror(errno));
            return false;
        }
        ++count;
    }
    for (const std::string& sub : subdirs)
        if (!walk(sub, count, bytes)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rewritefloor <directory>\n");
        return 2;
    }
    long count = 0;
    std::vector<char> bytes;
    if (!walk(argv[1], count, bytes)) return 1;
    std::printf("%ld\n", count);
    return 0;
}
