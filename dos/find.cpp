#include "dos/find.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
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

// The host path of an entry as the seam sees it.
std::string entry_path(const std::string& host_dir, const std::string& host_name) {
    return host_name == "." ? host_dir : host_dir + "/" + host_name;
}

// Stats the name in the open directory (links followed; a dangling link as itself).
int stat_entry(int dir_fd, const std::string& host_dir, const std::string& host_name, struct stat& st) {
    if (host_fault())
        if (int e = seam_errno("stat", entry_path(host_dir, host_name))) return e;
    if (::fstatat(dir_fd, host_name.c_str(), &st, 0) == 0) return 0;
    int e = errno;
    if (::fstatat(dir_fd, host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return 0;
    return e;
}

// *error is set when the entry's stat fails with a disk-level condition
// (a vanished or refused entry is only never shown as a file).
FindEntry entry_of(int dir_fd, const std::string& host_dir, const std::string& host_name, std::string name,
                   int* error) {
    FindEntry e;
    e.name = std::move(name);
    struct stat st;
    if (int err = stat_entry(dir_fd, host_dir, host_name, st)) {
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

bool admitted(uint8_t attr, uint8_t mask) {
    const uint8_t special = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;
    return (attr & special & ~mask) == 0;
}

// The kind readdir reports, as the attribute bit it gives, or -1 when only a
// stat can tell (a link, or a file system that does not say).
int kind_attr(unsigned char d_type) {
    switch (d_type) {
    case DT_DIR: return ATTR_DIRECTORY;
    case DT_REG: return 0;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK: return ATTR_SYSTEM;
    default: return -1;
    }
}

// What a search keeps: names matching the pattern, kinds the mask admits
// (and of those only sub-directories, for a walk that wants nothing else).
struct Filter {
    std::string_view pattern;
    uint8_t mask;
    bool directories_only = false;
};

// One read of a host directory for several searches: out[i] gets the
// entries that pass filters[i] (every visible entry for a null filter), in
// search order. Only entries that pass are stat-ed: a name or a kind from
// readdir that cannot pass costs no stat. The errno of a failed read, or 0;
// after a failure the lists are empty.
int scan(const std::string& host_dir, bool at_root, const Filter* const* filters, std::vector<FindEntry>* const* out,
         size_t searches) {
    if (int err = seam_errno("opendir", host_dir)) return err;
    DIR* dir = ::opendir(host_dir.c_str());
    if (!dir) return errno;
    struct Name {
        std::string host;
        unsigned char type;
    };
    // Upper-case name -> host name; the upper-case host name wins, else the
    // first in byte order.
    std::map<std::string, Name> names;
    int err = 0;
    for (;;) {
        errno = 0;
        struct dirent* d = ::readdir(dir);
        if (!d) {
            err = errno;  // 0 at the end of the directory
            if (err == 0) err = seam_errno("readdir", host_dir);
            break;
        }
        std::string host(d->d_name);
        if (!is_valid_83(host)) continue;
        std::string upper = to_upper(host);
        auto it = names.find(upper);
        if (it == names.end())
            names.emplace(std::move(upper), Name{std::move(host), d->d_type});
        else if (it->second.host != upper && (host == upper || host < it->second.host))
            it->second = Name{std::move(host), d->d_type};
    }
    if (err == 0) {
        const int fd = ::dirfd(dir);
        auto add = [&](const std::string& host, const std::string& upper, int kind, bool dot) {
            FindEntry e;
            bool have = false;
            for (size_t i = 0; i < searches && err == 0; ++i) {
                const Filter* f = filters[i];
                if (f) {
                    if (dot && f->directories_only) continue;
                    if (!wild_match(f->pattern, upper)) continue;
                    if (kind >= 0 && !admitted(static_cast<uint8_t>(kind), f->mask)) continue;
                    if (kind >= 0 && f->directories_only && kind != ATTR_DIRECTORY) continue;
                }
                if (!have) {
                    // The entries "." and ".." were never checked for disk errors.
                    e = entry_of(fd, host_dir, host, upper, dot ? nullptr : &err);
                    have = true;
                    if (err != 0) break;
                }
                if (f && (!admitted(e.attr, f->mask) || (f->directories_only && !(e.attr & ATTR_DIRECTORY)))) continue;
                out[i]->push_back(e);
            }
        };
        if (!at_root) {
            add(".", ".", ATTR_DIRECTORY, true);
            add("..", "..", ATTR_DIRECTORY, true);
        }
        for (const auto& [upper, name] : names) {
            add(name.host, upper, kind_attr(name.type), false);
            if (err != 0) break;
        }
    }
    ::closedir(dir);
    if (err != 0)
        for (size_t i = 0; i < searches; ++i) out[i]->clear();
    return err;
}

// The directory a pattern searches and its name part; false for a path that
// cannot be parsed.
bool split_pattern(std::string_view pattern, DosPath& dir, std::string_view& name_part) {
    size_t cut = pattern.find_last_of("\\/:");
    std::string_view dir_part = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
    name_part = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    std::string dir_text = dir_part.empty() ? std::string(1, '.') : std::string(dir_part);
    if (dir_text.back() == ':') dir_text += '.';
    return parse_path(dir_text, dir);
}

// Resolves the directory and reads it for the searches, as one call under
// the critical-error handler: a retry resolves and reads it again.
int read_for(const DosPath& dir, const Filter* const* filters, std::vector<FindEntry>* const* out, size_t searches,
             int* error) {
    auto read = [&]() {
        for (size_t i = 0; i < searches; ++i) out[i]->clear();
        std::string host;
        if (!resolve(dir, host)) return errno ? errno : ENOENT;
        return scan(host, dir.parts.empty(), filters, out, searches);
    };
    return directory_call(dir.drive, read, error);
}

}  // namespace

std::vector<FindEntry> read_directory(const std::string& host_dir, bool at_root, int* error) {
    std::vector<FindEntry> entries;
    const Filter* none = nullptr;
    std::vector<FindEntry>* out = &entries;
    int err = scan(host_dir, at_root, &none, &out, 1);
    if (error) *error = err;
    return entries;
}

int find_first(std::string_view pattern, uint8_t attr, FindSearch& search, FindEntry& found) {
    search = FindSearch{};
    DosPath dir;
    std::string_view name_part;
    bool parsed = split_pattern(pattern, dir, name_part);
    if (name_part.empty()) return -1;  // nothing can match an empty name
    if (!parsed) {
        search.error = ENOENT;
        return -1;
    }
    const Filter filter{name_part, attr};
    const Filter* filters[] = {&filter};
    std::vector<FindEntry>* out[] = {&search.entries};
    if (read_for(dir, filters, out, 1, &search.error) < 0) return -1;
    search.drive = dir.drive;
    return take_next(search, found);
}

int find_files_and_subdirectories(std::string_view pattern, uint8_t attr, FindSearch& files, FindSearch& subdirs) {
    files = FindSearch{};
    subdirs = FindSearch{};
    DosPath dir;
    std::string_view name_part;
    if (!split_pattern(pattern, dir, name_part)) {
        files.error = subdirs.error = ENOENT;
        return -1;
    }
    const Filter file_filter{name_part, attr};
    const Filter dir_filter{"*.*", ATTR_DIRECTORY, true};
    const Filter* filters[] = {&file_filter, &dir_filter};
    std::vector<FindEntry>* out[] = {&files.entries, &subdirs.entries};
    // Nothing can match an empty name: then only the sub-directories are looked for.
    const bool no_files = name_part.empty();
    int r = read_for(dir, filters + (no_files ? 1 : 0), out + (no_files ? 1 : 0), no_files ? 1 : 2, &files.error);
    subdirs.error = files.error;
    if (r < 0) return -1;
    files.drive = subdirs.drive = dir.drive;
    return files.entries.empty() && subdirs.entries.empty() ? -1 : 0;
}

int find_next(FindSearch& search, FindEntry& found) {
    if (search.drive >= 0 && directory_call(
                                 search.drive, [] { return 0; }, &search.error) < 0)
        return -1;
    return take_next(search, found);
}

}  // namespace dos
