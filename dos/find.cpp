#include "dos/find.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>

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

// Fills the entry from the host's stat of the name in the open directory.
FindEntry entry_of(int dir_fd, const char* host_name, std::string name) {
    FindEntry e;
    e.name = std::move(name);
    struct stat st;
    if (::fstatat(dir_fd, host_name, &st, 0) != 0 && ::fstatat(dir_fd, host_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        e.attr = ATTR_SYSTEM;   // vanished or unreadable: never shown as a file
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
// readdir that cannot pass costs no stat.
void scan(const std::string& host_dir, bool at_root, int& err, const Filter* const* filters,
          std::vector<FindEntry>* const* out, size_t searches) {
    err = 0;
    DIR* dir = ::opendir(host_dir.c_str());
    if (!dir) {
        err = errno;
        return;
    }
    struct Name {
        std::string host;
        unsigned char type;
    };
    // Upper-case name -> host name; the upper-case host name wins, else the
    // first in byte order.
    std::map<std::string, Name> names;
    for (;;) {
        errno = 0;
        struct dirent* d = ::readdir(dir);
        if (!d) {
            err = errno;   // 0 at the end of the directory
            break;
        }
        std::string host(d->d_name);
        if (!is_valid_83(host)) continue;
        std::string upper = to_upper(host);
        auto it = names.find(upper);
        if (it == names.end()) names.emplace(std::move(upper), Name{std::move(host), d->d_type});
        else if (it->second.host != upper && (host == upper || host < it->second.host))
            it->second = Name{std::move(host), d->d_type};
    }
    if (err == 0) {
        const int fd = ::dirfd(dir);
        auto add = [&](const std::string& host, const std::string& upper, int kind, bool dot) {
            FindEntry e;
            bool have = false;
            for (size_t i = 0; i < searches; ++i) {
                const Filter* f = filters[i];
                if (f) {
                    if (dot && f->directories_only) continue;
                    if (!wild_match(f->pattern, upper)) continue;
                    if (kind >= 0 && !admitted(static_cast<uint8_t>(kind), f->mask)) continue;
                    if (kind >= 0 && f->directories_only && kind != ATTR_DIRECTORY) continue;
                }
                if (!have) {
                    e = entry_of(fd, host.c_str(), upper);
                    have = true;
                }
                if (f && (!admitted(e.attr, f->mask) || (f->directories_only && !(e.attr & ATTR_DIRECTORY))))
                    continue;
                out[i]->push_back(e);
            }
        };
        if (!at_root) {
            add(".", ".", ATTR_DIRECTORY, true);
            add("..", "..", ATTR_DIRECTORY, true);
        }
        for (const auto& [upper, name] : names) add(name.host, upper, kind_attr(name.type), false);
    }
    ::closedir(dir);
}

}  // namespace

std::vector<FindEntry> read_directory(const std::string& host_dir, bool at_root, int* error) {
    int ignored;
    std::vector<FindEntry> entries;
    const Filter* none = nullptr;
    std::vector<FindEntry>* out = &entries;
    scan(host_dir, at_root, error ? *error : ignored, &none, &out, 1);
    return entries;
}

namespace {

// The host directory a pattern searches, and the name part; false (with
// ENOENT) when the directory cannot be found.
bool search_dir(std::string_view pattern, std::string& host, bool& at_root, std::string_view& name_part) {
    size_t cut = pattern.find_last_of("\\/:");
    std::string_view dir_part = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
    name_part = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    DosPath dir;
    std::string dir_text = dir_part.empty() ? std::string(1, '.') : std::string(dir_part);
    if (dir_text.back() == ':') dir_text += '.';
    if (!parse_path(dir_text, dir) || !resolve(dir, host)) return false;
    at_root = dir.parts.empty();
    return true;
}

}  // namespace

int find_first(std::string_view pattern, uint8_t attr, FindSearch& search, FindEntry& found) {
    search = FindSearch{};
    std::string host;
    bool at_root = false;
    std::string_view name_part;
    if (!search_dir(pattern, host, at_root, name_part)) {
        search.error = ENOENT;
        return -1;
    }
    if (name_part.empty()) return -1;   // nothing can match an empty name
    const Filter filter{name_part, attr};
    const Filter* filters[] = {&filter};
    std::vector<FindEntry>* out[] = {&search.entries};
    scan(host, at_root, search.error, filters, out, 1);
    return find_next(search, found);
}

int find_files_and_subdirectories(std::string_view pattern, uint8_t attr, FindSearch& files, FindSearch& subdirs) {
    files = FindSearch{};
    subdirs = FindSearch{};
    std::string host;
    bool at_root = false;
    std::string_view name_part;
    if (!search_dir(pattern, host, at_root, name_part)) {
        files.error = subdirs.error = ENOENT;
        return -1;
    }
    const Filter file_filter{name_part, attr};
    const Filter dir_filter{"*.*", ATTR_DIRECTORY, true};
    const Filter* filters[] = {&file_filter, &dir_filter};
    std::vector<FindEntry>* out[] = {&files.entries, &subdirs.entries};
    // Nothing can match an empty name: only the sub-directories are looked for.
    if (name_part.empty()) scan(host, at_root, files.error, filters + 1, out + 1, 1);
    else scan(host, at_root, files.error, filters, out, 2);
    subdirs.error = files.error;
    return files.entries.empty() && subdirs.entries.empty() ? -1 : 0;
}

int find_next(FindSearch& search, FindEntry& found) {
    if (search.next >= search.entries.size()) return -1;
    found = search.entries[search.next++];
    return 0;
}

}  // namespace dos
