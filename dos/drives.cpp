#include "dos/drives.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "common/program_exit.h"
#include "common/settings.h"
#include "dos/diskerrorsetting.h"
#include "dos/names.h"

namespace dos {
namespace {

// The valid 8.3 names of one directory by their upper-case form, each with
// the entry a case-blind search finds (the first in byte order), and the
// directory's identity and change times when it was read.
struct Listing {
    std::string dir;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec changed{}, modified{};
    std::unordered_map<std::string, std::string> by_upper;
};

struct Layer {
    DriveState state;
    std::array<std::string, 26> cwd_host;  // host path of each drive's current directory
    Listing listing;                       // the last directory read whole; empty dir: none
};

Layer& layer() {
    static Layer l;
    return l;
}

// Sets the layer up on first use. Code that runs inside init_drives must use layer() instead,
// since ready becomes true only at its end and a call here would start the setup again.
Layer& ready_layer() {
    Layer& l = layer();
    if (!l.state.ready) init_drives_from_environment();
    return l;
}

bool is_dir(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Resolves links and dots so that roots and the start directory can be compared component by
// component; a path that realpath cannot resolve stays as given.
std::string real_or_given(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    return path;
}

std::string join(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

std::vector<std::string> split_host(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        // Empty components are dropped, so "/a//b/" gives a and b, and "/" gives none.
        if (j > i) parts.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// The current directory of a drive, resolved again from its components.
std::string host_of_cwd(const Layer& l, int drive) {
    std::string host = l.state.root[drive];
    for (const auto& part : l.state.cwd[drive]) {
        // Components are stored in upper case while the host name may be "Jobs", so each one is
        // looked up in its parent. One that is gone makes the whole result empty.
        std::string found = find_host_entry(host, part);
        if (found.empty()) return {};
        host = join(host, found);
    }
    return host;
}

bool sync_host_cwd(Layer& l) {
    const std::string& host = l.cwd_host[l.state.current];
    return !host.empty() && ::chdir(host.c_str()) == 0;
}

// Maps one LETTER=DIRECTORY entry; what is wrong with it, or nullptr.
const char* read_drive_entry(const std::string& entry, std::array<std::string, 26>& roots, bool must_exist) {
    size_t eq = entry.find('=');
    if (eq == std::string::npos) return "no '=' (entries are LETTER=DIRECTORY, separated by ';')";
    char letter = eq == 1 ? to_upper(entry.substr(0, 1))[0] : '\0';
    if (letter < 'A' || letter > 'Z') return "the drive must be one letter A to Z";
    std::string dir = entry.substr(eq + 1);
    if (dir.empty()) return "no directory";
    if (dir[0] != '/') return "the directory must be an absolute path";
    if (must_exist && !is_dir(dir)) return "no such directory";
    std::string root = real_or_given(dir);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    roots[letter - 'A'] = root;
    return nullptr;
}

}  // namespace

std::string shipped_data_dir() {
    char exe[PATH_MAX];
    // readlink writes no terminator, hence the byte kept free for it.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        std::string dir(exe);
        dir.erase(dir.rfind('/'));
        std::string installed = dir + "/../" QPT_INSTALL_DATA_SUBDIR;
        if (is_dir(installed + "/QPT")) return real_or_given(installed);
    }
    return QPT_SOURCE_DATA_DIR;
}

bool parse_drive_spec(std::string_view spec, std::array<std::string, 26>& roots, std::string& error, bool must_exist) {
    error.clear();
    size_t i = 0;
    while (i < spec.size()) {
        size_t j = spec.find(';', i);
        if (j == std::string_view::npos) j = spec.size();
        std::string entry(spec.substr(i, j - i));
        i = j + 1;
        if (entry.empty()) continue;
        // A wrong entry maps nothing; the first one is the one named.
        const char* why = read_drive_entry(entry, roots, must_exist);
        if (why && error.empty()) error = "QPT_DRIVES: \"" + entry + "\": " + why;
    }
    return error.empty();
}

void init_drives(const std::string& drive_spec, const std::string& host_cwd) {
    std::array<std::string, 26> roots;
    std::string error;
    parse_drive_spec(drive_spec, roots, error, false);
    init_drives(roots, host_cwd);
}

void init_drives(const std::array<std::string, 26>& roots, const std::string& host_cwd) {
    Layer& l = layer();
    l = Layer{};
    l.state.root = roots;
    if (l.state.root[2].empty()) l.state.root[2] = real_or_given(shipped_data_dir());

    // The start directory: below the mapped root that holds it through 8.3
    // names only (the longest such root), else the root of an automatic drive.
    std::string cwd = real_or_given(host_cwd);
    std::vector<std::string> cwd_parts = split_host(cwd);
    int best = -1;
    size_t best_len = 0;
    for (int d = 0; d < 26; ++d) {
        if (l.state.root[d].empty()) continue;
        std::vector<std::string> root_parts = split_host(l.state.root[d]);
        if (root_parts.size() > cwd_parts.size()) continue;
        bool under = true;
        for (size_t k = 0; k < root_parts.size() && under; ++k) under = root_parts[k] == cwd_parts[k];
        for (size_t k = root_parts.size(); k < cwd_parts.size() && under; ++k) under = is_valid_83(cwd_parts[k]);
        if (under && (best < 0 || root_parts.size() + 1 > best_len)) {
            best = d;
            best_len = root_parts.size() + 1;
        }
    }
    if (best >= 0) {
        size_t skip = best_len - 1;
        for (size_t k = skip; k < cwd_parts.size(); ++k) l.state.cwd[best].push_back(to_upper(cwd_parts[k]));
        l.state.current = best;
    } else {
        int automatic = 25;
        while (automatic > 2 && !l.state.root[automatic].empty()) --automatic;
        l.state.root[automatic] = cwd;
        l.state.current = automatic;
    }
    for (int d = 0; d < 26; ++d)
        if (!l.state.root[d].empty()) l.cwd_host[d] = host_of_cwd(l, d);
    l.cwd_host[l.state.current] = cwd;
    l.state.ready = true;
}

void init_drives_from_environment() {
    std::array<std::string, 26> roots;
    std::string error;
    if (!parse_drive_spec(qpt::settings().drives, roots, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        qpt::end_program(1);
    }
    char buf[PATH_MAX];
    std::string cwd = ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
    init_drives(roots, cwd);
    init_disk_errors_from_environment();
}

int get_drive() { return ready_layer().state.current; }

bool drive_mapped(int drive) { return drive >= 0 && drive < 26 && !ready_layer().state.root[drive].empty(); }

std::string drive_root(int drive) { return drive_mapped(drive) ? layer().state.root[drive] : std::string(); }

int set_drive(int drive) {
    Layer& l = ready_layer();
    if (!drive_mapped(drive) || l.cwd_host[drive].empty()) return -1;
    int old = l.state.current;
    // sync_host_cwd works on the current drive, so the switch comes first and is undone when chdir
    // fails.
    l.state.current = drive;
    if (!sync_host_cwd(l)) {
        l.state.current = old;
        return -1;
    }
    return 0;
}

std::string get_cwd(int drive) {
    Layer& l = ready_layer();
    DosPath p;
    p.drive = drive;
    if (drive >= 0 && drive < 26) p.parts = l.state.cwd[drive];
    return format_path(p);
}

std::string get_cwd() { return get_cwd(ready_layer().state.current); }

// Works on text alone: neither the existence of the path nor the form of its names is checked.
// With C:\QPT current, "..\JOBS" becomes C:\JOBS, and "D:X" starts from the current directory of
// D.
bool parse_path(std::string_view text, DosPath& out) {
    Layer& l = ready_layer();
    out = DosPath{};
    out.drive = l.state.current;
    if (text.size() >= 2 && text[1] == ':') {
        char letter = to_upper(text.substr(0, 1))[0];
        if (letter < 'A' || letter > 'Z') return false;
        out.drive = letter - 'A';
        text.remove_prefix(2);
    }
    if (text.empty() || (text[0] != '\\' && text[0] != '/')) out.parts = l.state.cwd[out.drive];
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find_first_of("\\/", i);
        if (j == std::string_view::npos) j = text.size();
        std::string_view part = text.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Going up from the root stays at the root.
            if (!out.parts.empty()) out.parts.pop_back();
            continue;
        }
        out.parts.emplace_back(part);
    }
    return true;
}

std::string format_path(const DosPath& path) {
    std::string out;
    out += static_cast<char>('A' + path.drive);
    out += ":\\";
    for (size_t k = 0; k < path.parts.size(); ++k) {
        if (k) out += '\\';
        out += to_upper(path.parts[k]);
    }
    return out;
}

namespace {

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The first matching valid 8.3 entry in byte order, read from the directory.
std::string scan_for_entry(DIR* dir, std::string_view name) {
    std::string best;
    while (struct dirent* e = ::readdir(dir)) {
        std::string_view entry(e->d_name);
        if (!is_valid_83(entry) || !equal_nocase(entry, name)) continue;
        if (best.empty() || entry < best) best = std::string(entry);
    }
    return best;
}

// A listing can stand for the directory while its change time stays what it
// was when it was read, provided that any later change must give another
// time: the time was taken before the clock read at the start (a change in
// the same clock tick could keep it), and it has a fine grain (a filesystem
// that keeps whole seconds or hundredths could keep it too).
bool settled(const struct stat& st, const timespec& before) {
    const timespec& c = st.st_ctim;
    const bool earlier = c.tv_sec < before.tv_sec || (c.tv_sec == before.tv_sec && c.tv_nsec < before.tv_nsec);
    return earlier && c.tv_nsec % 1000 != 0;
}

}  // namespace

std::string find_host_entry(const std::string& host_dir, std::string_view name) {
    if (!is_valid_83(name)) return {};
    struct stat st;
    std::string exact(name);
    if (::lstat(join(host_dir, exact).c_str(), &st) == 0) return exact;
    std::string upper = to_upper(name);
    if (upper != exact && ::lstat(join(host_dir, upper).c_str(), &st) == 0) return upper;

    // A case-blind search reads the directory whole; a name that is not
    // there (the common case) would read it again for every lookup, so the
    // last listing is kept while the directory provably has not changed.
    Listing& cache = layer().listing;
    timespec before{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &before);
    const bool known = ::stat(host_dir.c_str(), &st) == 0;
    if (known && !cache.dir.empty() && cache.dir == host_dir && cache.dev == st.st_dev && cache.ino == st.st_ino &&
        same_time(cache.changed, st.st_ctim) && same_time(cache.modified, st.st_mtim)) {
        auto it = cache.by_upper.find(upper);
        return it == cache.by_upper.end() ? std::string() : it->second;
    }
    DIR* dir = ::opendir(host_dir.c_str());
    if (!dir) return {};
    if (!known || !settled(st, before)) {
        std::string best = scan_for_entry(dir, name);
        ::closedir(dir);
        return best;
    }
    cache = Listing{};
    while (struct dirent* e = ::readdir(dir)) {
        std::string_view entry(e->d_name);
        if (!is_valid_83(entry)) continue;
        auto [it, added] = cache.by_upper.try_emplace(to_upper(entry), entry);
        if (!added && entry < it->second) it->second = std::string(entry);
    }
    ::closedir(dir);
    cache.dir = host_dir;
    cache.dev = st.st_dev;
    cache.ino = st.st_ino;
    cache.changed = st.st_ctim;
    cache.modified = st.st_mtim;
    auto it = cache.by_upper.find(upper);
    return it == cache.by_upper.end() ? std::string() : it->second;
}

// On success host names an existing entry or, with for_create, possibly a new last component under
// an existing parent; nothing is created here. On failure host may hold a partly built path and
// must not be used.
bool resolve(const DosPath& path, std::string& host, bool for_create) {
    Layer& l = ready_layer();
    if (path.drive < 0 || path.drive > 25 || l.state.root[path.drive].empty()) {
        errno = ENOENT;
        return false;
    }
    // Start from the cached host path of the drive's current directory when
    // the path lies below it, so common opens cost no directory scans.
    const auto& cwd = l.state.cwd[path.drive];
    size_t start = 0;
    host = l.state.root[path.drive];
    if (!l.cwd_host[path.drive].empty() && path.parts.size() >= cwd.size()) {
        bool below = true;
        // With C:\QPT current, C:\QPT\A.DBF starts at the cached path and looks up only A.DBF.
        for (size_t k = 0; k < cwd.size() && below; ++k) below = equal_nocase(cwd[k], path.parts[k]);
        if (below) {
            host = l.cwd_host[path.drive];
            start = cwd.size();
        }
    } else if (!l.cwd_host[path.drive].empty()) {
        // An ancestor of the current directory (a walk going back up): its
        // host path is the current one less as many components.
        bool above = true;
        for (size_t k = 0; k < path.parts.size() && above; ++k) above = equal_nocase(cwd[k], path.parts[k]);
        if (above) {
            host = l.cwd_host[path.drive];
            // From C:\QPT\JOBS, cached as /data/qpt/jobs, the path C:\QPT cuts one component and
            // gives /data/qpt.
            for (size_t k = path.parts.size(); k < cwd.size(); ++k) host.resize(host.find_last_of('/'));
            // With the root "/", cutting the last component leaves an empty string, which this
            // turns back into the root.
            if (host.size() < l.state.root[path.drive].size()) host = l.state.root[path.drive];
            return true;
        }
    }
    for (size_t k = start; k < path.parts.size(); ++k) {
        const std::string& part = path.parts[k];
        std::string found = find_host_entry(host, part);
        if (found.empty()) {
            // An empty result also stands for a name that is not 8.3; it is refused before the
            // create case, so no such name is handed out for a new file.
            if (!is_valid_83(part)) {
                errno = ENOENT;
                return false;
            }
            if (for_create && k + 1 == path.parts.size()) {
                // New names get upper case, which find_host_entry later finds without a scan.
                host = join(host, to_upper(part));
                return true;
            }
            errno = ENOENT;
            return false;
        }
        host = join(host, found);
    }
    return true;
}

bool resolve(std::string_view dos_path, std::string& host, bool for_create) {
    DosPath p;
    if (!parse_path(dos_path, p)) {
        errno = ENOENT;
        return false;
    }
    return resolve(p, host, for_create);
}

// Nothing is stored until every check has passed, so a failure leaves the old directory in force.
// For a drive that is not current only the records change; the host directory follows when
// set_drive selects it.
int change_dir(std::string_view dos_path) {
    Layer& l = ready_layer();
    DosPath p;
    std::string host;
    if (!parse_path(dos_path, p) || !resolve(p, host) || !is_dir(host)) return -1;
    if (p.drive == l.state.current && ::chdir(host.c_str()) != 0) return -1;
    std::vector<std::string> upper;
    for (const auto& part : p.parts) upper.push_back(to_upper(part));
    l.state.cwd[p.drive] = upper;
    l.cwd_host[p.drive] = host;
    return 0;
}

}  // namespace dos
