/*
 * Turns a path typed by an operator into a full DOS path and checks its names against the 8.3
 * rules. The text is first copied, trimmed and upper-cased; the way it begins then decides the
 * starting directory, and its names are appended one by one, each passed through the pattern
 * check. Work is done on copies, and the caller's buffer is written only on success. The current
 * directory is asked from the DOS layer when a form needs it.
 */
#include "screenlib/paths.h"

#include <cstring>
#include <string>

#include "dos/drives.h"

namespace scr {
namespace {

bool is_trailing_junk(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Without leading blanks, upper-cased, trailing blanks, tabs and line ends
// cut; at most limit characters of the text are taken.
std::string work_copy(const char* text, std::size_t limit) {
    while (*text == ' ') ++text;
    std::string copy;
    for (; *text && copy.size() < limit; ++text) {
        char c = *text;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        copy += c;
    }
    while (!copy.empty() && is_trailing_junk(copy.back())) copy.pop_back();
    return copy;
}

// The result has no final backslash: "C:\DIR\" and "C:\DIR" both give "C:". "C:" itself has
// nothing to cut and fails, which stops ".." from climbing above the root.
bool cut_last(std::string& path) {
    std::string probe = path;
    if (!probe.empty() && probe.back() == '\\') probe.pop_back();
    std::size_t at = probe.rfind('\\');
    if (at == std::string::npos) return false;
    path = probe.substr(0, at);
    return true;
}

// The root comes back as "C:" rather than "C:\", so a backslash and a name can be appended to any
// directory alike.
std::string current_dir_without_slash() {
    std::string cwd = dos::get_cwd();
    if (!cwd.empty() && cwd.back() == '\\') cwd.pop_back();
    return cwd;
}

}  // namespace

int check_dos_name(const char* name, int longest) {
    if (!name || !*name) return 0;
    std::size_t n = std::strlen(name);
    if (longest < 0 || n > static_cast<std::size_t>(longest)) return 0;
    // The point is among the separators, so "A.B.C", split at its first point, fails on the
    // extension "B.C".
    static const char separators[] = ".\"/\\[]:|<>+=;, ";
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c > 127) return 0;
        if (std::strchr(separators, c)) return 0;
    }
    return 1;
}

int check_file_pattern(const char* name, bool& wild) {
    wild = false;
    if (!name || !*name) return PATH_EMPTY_NAME;
    // The whole name is checked: a copy cut to twelve characters would pass
    // "ABCDEFGH.SLVX" as "ABCDEFGH.SLV".
    std::string copy = work_copy(name, std::strlen(name));
    std::string base = copy;
    std::size_t point = copy.find('.');
    if (point != std::string::npos) {
        std::string ext = copy.substr(point + 1);
        // The extension is judged first, so a name bad in both parts reports -8; "NAME." is
        // refused for its empty extension.
        if (ext.empty() || !check_dos_name(ext.c_str(), 3)) return PATH_BAD_EXTENSION;
        base = copy.substr(0, point);
    }
    if (base.empty() || !check_dos_name(base.c_str(), 8)) return PATH_BAD_NAME;
    wild = std::strpbrk(name, "*?") != nullptr;
    return PATH_OK;
}

int cut_last_path_part(char* path) {
    if (!path) return -1;
    std::string p = path;
    if (!cut_last(p)) return -1;
    std::memcpy(path, p.c_str(), p.size() + 1);
    return 0;
}

int normalize_path(char* path, bool& wild) {
    wild = false;
    if (!path || !*path) return PATH_BAD_PATH;
    // One character more than allowed is taken, so a text of 67 characters shows up as too long
    // instead of being cut to fit.
    std::string copy = work_copy(path, MAX_DOS_PATH + 1);
    if (copy.empty() || copy.size() > MAX_DOS_PATH) return PATH_BAD_PATH;
    for (char& c : copy)
        if (c == '/') c = '\\';
    // Tested before the single trailing backslash goes: "C:\\" would otherwise shrink to "C:\" and
    // be accepted.
    if (copy.size() >= 2 && copy.compare(copy.size() - 2, 2, "\\\\") == 0) return PATH_BAD_PATH;

    std::string result;
    auto store = [&](const std::string& text) {
        std::memcpy(path, text.c_str(), text.size() + 1);
        return PATH_OK;
    };

    // A lone backslash names the root of the current drive.
    if (copy == "\\") return store(dos::get_cwd().substr(0, 2) + "\\");
    if (copy.back() == '\\') copy.pop_back();

    std::size_t pos = 0;
    if (copy[0] == '.') {
        result = current_dir_without_slash();
        if (result.size() > MAX_DOS_PATH) return PATH_BAD_PATH;
        pos = 1;
        if (copy.size() > 1 && copy[1] == '.') {
            if (!cut_last(result)) return PATH_BAD_PATH;
            pos = 2;
        }
        if (pos < copy.size() && copy[pos] != '\\') return PATH_BAD_PATH;
    } else if (copy.size() >= 2 && copy[1] == ':') {
        if (copy[0] < 'A' || copy[0] > 'Z') return PATH_BAD_DRIVE;
        result = copy.substr(0, 2);
        // "C:" and "C:\" arrive here alike and both mean the root of the drive; "C:DIR" is refused
        // below.
        if (copy.size() == 2) return store(result + "\\");
        if (copy[2] != '\\') return PATH_BAD_PATH;
        pos = 2;
    } else if (copy[0] == '\\') {
        result = dos::get_cwd().substr(0, 2);
    } else {
        result = current_dir_without_slash();
        if (result.size() > MAX_DOS_PATH) return PATH_BAD_PATH;
    }

    if (pos < copy.size() && copy[pos] == '\\') ++pos;
    if (pos >= copy.size()) return store(result);
    if (copy[pos] == '\\') return PATH_BAD_PATH;

    bool wild_seen = false;
    bool last_wild = false;
    while (pos <= copy.size()) {
        std::size_t end = copy.find('\\', pos);
        if (end == std::string::npos) end = copy.size();
        std::string name = copy.substr(pos, end - pos);
        pos = end + 1;
        // Two backslashes in a row leave an empty name.
        if (name.empty()) return PATH_BAD_PATH;
        // Wildcards belong to the last name only: nothing may follow them.
        if (wild_seen) return PATH_BAD_PATH;
        if (name == ".") continue;
        if (name == "..") {
            if (!cut_last(result)) return PATH_BAD_PATH;
            continue;
        }
        // Either kind of bad name leaves as -7; -8 is not passed on.
        if (check_file_pattern(name.c_str(), last_wild) != PATH_OK) return PATH_BAD_NAME;
        wild_seen = last_wild;
        result += '\\';
        // The pattern check trimmed its own copy, so the same trim is needed here, or "DIR \X"
        // would keep the blank.
        result += work_copy(name.c_str(), name.size());
        if (result.size() > MAX_DOS_PATH) return PATH_BAD_PATH;
    }
    wild = last_wild;
    return store(result);
}

}  // namespace scr
