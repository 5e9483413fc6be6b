#include "dos/find.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

#include "dos/critical.h"
#include "dos/drives.h"
#include "dos/names.h"

namespace dos {
namespace {

void set_dos_time(time_t t, FindEntry& e) {
    struct tm tm;
    if (!::localtime_r(&t, &tm) || tm.tm_year < 80) return;
    e.time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    e.date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

// The host call fails by the test seam's word, else as the host says.
int seam_errno(const char* call, const std::string& path) {
    HostFault fault = host_fault();
    return fault ? fault(call, path) : 0;
}

int stat_entry(const std::string& host, struct stat& st) {
    if (int e = seam_errno("stat", host)) return e;
    if (::stat(host.c_str(), &st) == 0) return 0;
    int e = errno;
    if (::lstat(host.c_str(), &st) == 0) return 0;   // a dangling link
    return e;
}

// *error is set when the entry's stat fails with a disk-level condition
// (a vanished or refused entry is only never shown as a file).
FindEntry entry_of(const std::string& host, std::string name, int* error = nullptr) {
    FindEntry e;
    e.name = std::move(name);
    struct stat st;
    if (int err = stat_entry(host, st)) {
        int code, action;
        if (error && err != ENOENT && err != ENOTDIR && disk_error_of(err, -1, code, action)) *error = err;
        e.attr = ATTR_SYSTEM;
        return e;
    }
    if (S_ISDIR(st.st_mode)) {
        e.attr = ATTR_DIRECTORY;
    } else if (S_ISREG(st.st_mode)) {
        e.attr = ATTR_ARCHIVE;
        e.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    } else {
        e.attr = ATTR_SYSTEM;
    }
    if (!(st.st_mode & S_IWUSR)) e.attr |= ATTR_READONLY;
    set_dos_time(st.st_mtime, e);
    return e;
}

int take_next(FindSearch& search, FindEntry& found) {
    if (search.next >= search.entries.size()) return -1;
    found = search.entries[search.next++];
    return 0;
}

bool admitted(const FindEntry& e, uint8_t mask) {
    const uint8_t special = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;
    return (e.attr & special & ~mask) == 0;
}

}  // namespace

std::vector<FindEntry> read_directory(const std::string& host_dir, bool at_root, int* error) {
    std::vector<FindEntry> out;
    int ignored;
    int& err = error ? *error : ignored;
    err = 0;
    if ((err = seam_errno("opendir", host_dir)) != 0) return out;
    DIR* dir = ::opendir(host_dir.c_str());
    if (!dir) {
        err = errno;
        return out;
    }
    // Upper-case name -> host name; the upper-case host name wins, else the
    // first in byte order.
    std::map<std::string, std::string> names;
    for (;;) {
        errno = 0;
        struct dirent* d = ::readdir(dir);
        if (!d) {
            err = errno;   // 0 at the end of the directory
            if (err == 0) err = seam_errno("readdir", host_dir);
            break;
        }
        std::string host(d->d_name);
        if (!is_valid_83(host)) continue;
        std::string upper = to_upper(host);
        auto it = names.find(upper);
        if (it == names.end()) names.emplace(upper, host);
        else if (it->second != upper && (host == upper || host < it->second)) it->second = host;
    }
    ::closedir(dir);
    if (err != 0) return out;
    if (!at_root) {
        FindEntry dot = entry_of(host_dir, ".");
        out.push_back(dot);
        FindEntry dotdot = entry_of(host_dir + "/..", "..");
        out.push_back(dotdot);
    }
    for (const auto& [upper, host] : names) {
        out.push_back(entry_of(host_dir + "/" + host, upper, &err));
        if (err != 0) {
            out.clear();
            break;
        }
    }
    return out;
}

int find_first(std::string_view pattern, uint8_t attr, FindSearch& search, FindEntry& found) {
    search = FindSearch{};
    size_t cut = pattern.find_last_of("\\/:");
    std::string_view dir_part = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
    std::string_view name_part = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    if (name_part.empty()) return -1;   // nothing can match an empty name
    DosPath dir;
    std::string dir_text = dir_part.empty() ? std::string(1, '.') : std::string(dir_part);
    if (dir_text.back() == ':') dir_text += '.';
    if (!parse_path(dir_text, dir)) {
        search.error = ENOENT;
        return -1;
    }
    // The read as one call under the critical-error handler: a retry resolves
    // and reads the directory again.
    auto read = [&]() {
        search.entries.clear();
        std::string host;
        if (!resolve(dir, host)) return errno ? errno : ENOENT;
        int error = 0;
        for (auto& e : read_directory(host, dir.parts.empty(), &error))
            if (admitted(e, attr) && wild_match(name_part, e.name)) search.entries.push_back(std::move(e));
        return error;
    };
    if (directory_call(dir.drive, read, &search.error) < 0) return -1;
    search.drive = dir.drive;
    return take_next(search, found);
}

int find_next(FindSearch& search, FindEntry& found) {
    if (search.drive >= 0 && directory_call(search.drive, [] { return 0; }, &search.error) < 0) return -1;
    return take_next(search, found);
}

}  // namespace dos
