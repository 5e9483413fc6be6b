/*
 * Finds the drawings that match a scope pattern and hands their paths on through a file of
 * fixed-size records. build_list_dat draws paths from next_drawing_file, which settles the
 * directory structure at its first call and then combines find_dir and find_file to walk it. Both
 * walks keep their place in the one ScanState, so a call resumes where the last one stopped, and a
 * second scan in the same process needs reset_scan_state first. The list has to be complete before
 * next_list_entry starts on it, because reading to the end deletes it.
 */
#include "qlxxref/scan.h"

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "dos/drives.h"
#include "dos/files.h"
#include "dos/names.h"
#include "dos/nofollow.h"
#include "qlxxref/log.h"
#include "qlxxref/workdb.h"

namespace qlx {
namespace {

// A file search admits plain and read-only files only: no hidden or system
// entries (FIFOs, sockets, devices) and no directories.
constexpr uint8_t FILE_SEARCH_ATTR = dos::ATTR_READONLY;
constexpr uint8_t DIR_SEARCH_ATTR = dos::ATTR_DIRECTORY;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_alnum(char c) { return is_digit(c) || is_upper(c) || (c >= 'a' && c <= 'z'); }

// Keeps the closing separator, so that a found name can be appended as it is: "L1\*" gives "L1\".
// The length test in find_deep_dir counts on that separator.
std::string_view dir_part(std::string_view pattern) {
    return pattern.substr(0, pattern.size() - file_name_part(pattern).size());
}

bool is_dot_dir(const dos::FindEntry& e) { return e.name == "." || e.name == ".."; }

// A DOS search for directories returns plain files as well, so they are passed over here.
// Afterwards s.entry is a real sub-directory or have_entry is false; with no entry to begin with,
// nothing is searched.
void skip_non_dirs(PathSearch& s) {
    while (s.have_entry && (!(s.entry.attr & dos::ATTR_DIRECTORY) || is_dot_dir(s.entry)))
        s.have_entry = dos::find_next(s.search, s.entry) == 0;
}

// L<digit>
bool loop_form(std::string_view p) { return p.size() == 2 && p[0] == 'L' && is_digit(p[1]); }
// P<letter or digit><digit>
bool pcu_form(std::string_view p) {
    // "P05" and "PA7" pass; "P5" fails on its length and "p05" on its lower-case letter.
    return p.size() == 3 && p[0] == 'P' && (is_upper(p[1]) || is_digit(p[1])) && is_digit(p[2]);
}

// A scope shorter than three characters leaves its remaining places as '?', the DOS wildcard for
// one character.
char pattern_char(std::string_view pattern, size_t i) { return i < pattern.size() ? pattern[i] : '?'; }

// Revision character of a drawing name; a name too short to have one has 0.
int8_t revision_of(std::string_view name) { return name.size() > 7 ? static_cast<int8_t>(name[7]) : 0; }
// A name of seven characters or fewer is its own stem, since substr stops at the end of the name.
std::string stem_of(std::string_view name) { return std::string(name.substr(0, 7)); }

[[noreturn]] void list_write_failed() {
    screen_message("Error writing list.dat in root directory\n");
    fatal_exit(255);
}

// The path must be no longer than MAX_LIST_PATH, because the copy itself checks nothing. The zero
// fill supplies the closing NUL and the padding. Index 3 is written at byte 150, and an index used
// before is overwritten in place.
bool write_record(dos::BinaryFile& file, int32_t index, std::string_view path) {
    char rec[LIST_RECORD_SIZE] = {};
    std::memcpy(rec, path.data(), path.size());
    return file.write_at(static_cast<int64_t>(index) * LIST_RECORD_SIZE, rec, sizeof rec);
}

}  // namespace

ScanState& scan_state() {
    static ScanState s;
    return s;
}

// Puts every field back to its initial value, so the next scan detects the structure again and the
// list is read from its first record.
void reset_scan_state() { scan_state() = ScanState{}; }

// A directory that exists but cannot be read is said so (screen and log,
// once a directory), and the scan goes on without it; nothing matching is
// silent.
void note_unreadable(std::string_view pattern, const dos::FindSearch& search) {
    // No error, a missing directory and a path that runs through a plain file all count as an
    // ordinary empty result.
    if (search.error == 0 || search.error == ENOENT || search.error == ENOTDIR) return;
    std::string dir(dir_part(pattern));
    // "L1\" becomes "L1", but a lone "\" stays, as it names the root.
    if (dir.size() > 1 && dir.back() == '\\') dir.pop_back();
    // A pattern without a directory part searched the current directory, so that one is named in
    // the message.
    if (dir.empty()) dir = dos::get_cwd();
    if (scan_state().unreadable.insert(dir).second) log_message("Cannot read directory %s ... skipping\n", dir.c_str());
}

// Works one entry ahead: each call hands out the entry fetched by the call before and fetches the
// next. Follow-up calls must pass a pattern with the same directory part, because the result is
// put together from the pattern and not from the search. With nothing left, result holds the
// pattern itself.
int find_file(std::string_view pattern, std::string& result, bool first) {
    PathSearch& s = scan_state().file;
    result = std::string(pattern);
    if (first) {
        s.have_entry = dos::find_first(pattern, FILE_SEARCH_ATTR, s.search, s.entry) == 0;
        if (!s.have_entry) note_unreadable(pattern, s.search);
    }
    if (!s.have_entry) return 0;
    result = std::string(dir_part(pattern)) + s.entry.name;
    s.have_entry = dos::find_next(s.search, s.entry) == 0;
    return 1;
}

// Looks ahead as find_file does, but in its own search, so next_drawing_file can list the files of
// one directory between two calls without losing its place among the directories.
int find_dir(std::string_view pattern, std::string& result, bool first) {
    PathSearch& s = scan_state().dir;
    result = std::string(pattern);
    if (first) {
        s.have_entry = dos::find_first(pattern, DIR_SEARCH_ATTR, s.search, s.entry) == 0;
        if (!s.have_entry) note_unreadable(pattern, s.search);
    }
    // Needed at every call and not just the first: the entry fetched ahead at the end of the
    // previous call has not been filtered yet.
    skip_non_dirs(s);
    if (!s.have_entry) return 0;
    result = std::string(dir_part(pattern)) + s.entry.name;
    s.have_entry = dos::find_next(s.search, s.entry) == 0;
    return 1;
}

// Only the first qualifying directory of each level is tried.
int find_deep_dir(std::string_view pattern, int depth) {
    // Depth 1 looks through "*" for "L1", depth 2 through "L1\*" for "L1\P05", and depth 3 only
    // records the pattern "L1\P05\*".
    if (depth > 2) {
        scan_state().found_dir = std::string(pattern);
        return 1;
    }
    std::string path;
    for (bool first = true; find_dir(pattern, path, first); first = false) {
        // At depth 2 the path carries its parent, so the six characters of "L1\P05" are tested as
        // loop form, separator and PCU form.
        bool qualifies = depth == 1 ? loop_form(path)
                                    : path.size() == 6 && loop_form(std::string_view(path).substr(0, 2)) &&
                                          path[2] == '\\' && pcu_form(std::string_view(path).substr(3));
        // The recursive call restarts the directory search this loop is using, so the loop could
        // not go on afterwards; its answer is returned whatever it is.
        if (qualifies) return find_deep_dir(path + "\\*", depth + 1);
    }
    return 0;
}

// The same descent with one level less: depth 1 accepts "P05" and depth 2 records "P05\*".
int find_semideep_dir(std::string_view pattern, int depth) {
    if (depth > 1) {
        scan_state().found_dir = std::string(pattern);
        return 1;
    }
    std::string path;
    for (bool first = true; find_dir(pattern, path, first); first = false)
        if (pcu_form(path)) return find_semideep_dir(path + "\\*", depth + 1);
    return 0;
}

std::string get_found_dir() { return scan_state().found_dir; }

// found_dir already ends in "*", so the pattern becomes for example "L1\P05\*.dbf". This restarts
// the shared file search, so it must not be called in the middle of a file walk.
int has_drawings() {
    std::string found;
    return find_file(scan_state().found_dir + ".dbf", found, true);
}

void change_to_dir(std::string_view hint) {
    std::string path(hint);
    while (!path.empty() && path.back() == ' ') path.pop_back();
    // The scan goes back to the last letter, digit or backslash. If that is a backslash, the path
    // is cut there, so "C:\JOB\" becomes "C:\JOB". The roots "\" and "C:\" keep theirs, since
    // without it they would no longer name the root.
    if (!path.empty()) {
        size_t i = path.size() - 1;
        while (i > 0 && !is_alnum(path[i]) && path[i] != '\\') --i;
        if (path[i] == '\\' && i > 0 && path[i - 1] != ':') path.resize(i);
    }
    int drive = -1;
    // Drives count from 0, so "C:" gives 2; -1 means that the path names no drive and the current
    // one stays. The drive is switched only after the directory change has succeeded.
    if (path.size() >= 2 && path[1] == ':') drive = dos::to_upper(path.substr(0, 1))[0] - 'A';
    // The hint's drive becomes current too, so that the hint takes effect.
    if (path.empty() || dos::change_dir(path) != 0 || (drive >= 0 && dos::set_drive(drive) != 0))
        screen_message("Cannot change to directory %s\n", path.c_str());
}

// The module header file comes first, because its hint may move the current directory and the
// searches that follow are relative to it.
int detect_structure(bool verbose) {
    int state = 0;
    std::string mhd;
    if (find_file("*.mhd", mhd, true)) {
        if (verbose) screen_message("I have found MHD file %s\n", mhd.c_str());
        std::FILE* f = dos::fopen(mhd, "rb");
        if (!f) {
            screen_message("Error opening %s\n", mhd.c_str());
            fatal_exit(1);
        }
        // Zero-filled, so bytes a short file lacks never count as a hint.
        unsigned char header[MHD_HEADER_SIZE] = {};
        size_t got = std::fread(header, 1, sizeof header, f);
        (void)got;
        std::fclose(f);
        unsigned char flag = header[HINT_FLAG_OFFSET];
        if (flag != 0 && flag != ' ') {
            std::string hint(field_text(reinterpret_cast<const char*>(header + HINT_OFFSET), HINT_LEN));
            change_to_dir(hint);
            if (verbose) {
                screen_message("I have found a mhd that contains\n");
                screen_message("directory %s I am changing directory\n", hint.c_str());
            }
        }
    }
    if (find_deep_dir("*", 1) && has_drawings()) {
        state = STRUCTURE_DEEP;
        if (verbose) screen_message("I have concluded that there is a deep structure\n");
    }
    // Tested even after a deep structure was found, and it wins: with both kinds of directory
    // present the result is semi-deep, and found_dir then holds the semi-deep pattern.
    if (find_semideep_dir("*", 1) && has_drawings()) {
        state = STRUCTURE_SEMIDEEP;
        if (verbose) screen_message("I have concluded that there is a semi-deep structure\n");
    }
    std::string found;
    // Flat comes last, so drawings lying beside a recognised directory tree do not make the
    // structure flat.
    if (state != STRUCTURE_DEEP && state != STRUCTURE_SEMIDEEP && find_file("*.dbf", found, true)) {
        state = STRUCTURE_FLAT;
        if (verbose) screen_message("I have concluded that there is a flat structure\n");
    }
    if (state == 0) {
        screen_message("You have put me in unfamiliar surroundings \n");
        screen_message("please put me in the correct subdirectory \n");
        screen_message("            Thank you\n");
        fatal_exit(1);
    }
    return state;
}

int next_drawing_file(std::string_view scope_pattern, std::string& path, bool verbose) {
    ScanState& s = scan_state();
    // Detection uses the same two searches as the walk, so it has to be over before the walk
    // begins. walk_first is still true at that point and makes the walk start a search of its own.
    if (!s.detected) {
        s.structure = detect_structure(verbose);
        s.detected = true;
    }
    if (s.structure == STRUCTURE_FLAT) {
        int r = find_file(scope_pattern, path, s.walk_first);
        s.walk_first = false;
        return r;
    }
    std::string dir_pattern;
    if (s.structure == STRUCTURE_DEEP) {
        // The first three characters of the scope choose the directories: "105" gives "L1\P05".
        dir_pattern = std::string("L") + pattern_char(scope_pattern, 0) + "\\P" + pattern_char(scope_pattern, 1) +
                      pattern_char(scope_pattern, 2);
    } else {
        // The loop character has no directory level here, so "105" gives just "P05"; the file
        // pattern still carries the loop.
        dir_pattern = std::string("P") + pattern_char(scope_pattern, 1) + pattern_char(scope_pattern, 2);
        if (verbose) screen_message("PCU pattern is %s\n", dir_pattern.c_str());
    }
    // Alternates between two states. Outside a directory it takes the next one and starts a file
    // search there; inside, it continues that search. Directories without a match are passed over
    // within the same call, and once the directories run out, further calls keep returning 0.
    for (;;) {
        if (!s.inside_dir) {
            if (s.walk_first && verbose) screen_message("PCU pattern is %s\n", dir_pattern.c_str());
            bool first = s.walk_first;
            s.walk_first = false;
            if (!find_dir(dir_pattern, s.current_dir, first)) return 0;
            if (find_file(s.current_dir + "\\" + std::string(scope_pattern), path, true)) {
                s.inside_dir = true;
                return 1;
            }
        } else {
            if (find_file(s.current_dir + "\\" + std::string(scope_pattern), path, false)) return 1;
            s.inside_dir = false;
        }
    }
}

void build_list_dat(std::string_view scope_pattern, bool verbose) {
    ScanState& s = scan_state();
    // Must come before the first next_drawing_file call: the directory hint may change the current
    // drive, and LIST_DAT names no drive. list_host keeps the place for reading and deleting.
    dos::BinaryFile list = dos::create_no_follow(LIST_DAT, s.list_host);
    if (!list) {
        screen_message("can't create list.dat in root directory\n");
        fatal_exit(1);
    }
    // The list's records as written: the stem of each and its revision.
    std::unordered_map<std::string, int32_t> by_stem;
    // Indexed by record number, in step with the file: revisions[n] belongs to record n.
    std::vector<int8_t> revisions;
    std::string path;
    while (next_drawing_file(scope_pattern, path, verbose)) {
        if (verbose) screen_message("Checking file %s\n", path.c_str());
        // A path of 50 characters would fill the record and leave no room for its NUL.
        if (path.size() > static_cast<size_t>(MAX_LIST_PATH)) {
            screen_message("Path too long for list.dat %s ... skipping\n", path.c_str());
            continue;
        }
        std::string_view name = file_name_part(path);
        auto it = by_stem.find(stem_of(name));
        if (it != by_stem.end()) {
            // The stem alone decides, so equal stems in different directories share a record.
            // After revision 'B', an 'A' is dropped; after 'A', a 'B' overwrites the record, and
            // the list keeps its length and order.
            if (revision_of(name) < revisions[it->second]) continue;
            if (!write_record(list, it->second, path)) list_write_failed();
            revisions[it->second] = revision_of(name);
        } else {
            auto index = static_cast<int32_t>(revisions.size());
            if (!write_record(list, index, path)) list_write_failed();
            by_stem.emplace(stem_of(name), index);
            revisions.push_back(revision_of(name));
        }
    }
}

int next_list_entry(std::string& path) {
    ScanState& s = scan_state();
    path.clear();
    // Without this, a call after the end would try to open the deleted list and end the run.
    if (s.list_done) return 0;
    if (s.list_first_call) {
        s.list_first_call = false;
        // The place is empty when no list was created in this state; the name is then resolved
        // against the current drive.
        if (s.list_host.empty()) s.list_host = dos::host_path(LIST_DAT);
        if (!s.list_host.empty()) s.list_file = dos::BinaryFile::open_read(s.list_host, true);
        s.list_at = 0;
        if (!s.list_file) {
            screen_message("error opening list.dat in root directory\n");
            fatal_exit(1);
        }
    }
    // The records are read a chunk at a time; a short record, or one that
    // cannot be read, ends the list.
    if (s.list_chunk_at >= s.list_chunk.size()) {
        s.list_chunk.resize(LIST_CHUNK_RECORDS * LIST_RECORD_SIZE);
        long got = s.list_file.read_at(s.list_at, s.list_chunk.data(), s.list_chunk.size());
        // Rounds down to whole records: 130 bytes read keep 100, which is two records. An error
        // gives 0 and ends the list like an empty read.
        s.list_chunk.resize(got > 0 ? static_cast<size_t>(got) / LIST_RECORD_SIZE * LIST_RECORD_SIZE : 0);
        s.list_chunk_at = 0;
        // With 70 records, the reads start at bytes 0, 3200 and 3500, and the last one finds
        // nothing.
        s.list_at += static_cast<int64_t>(s.list_chunk.size());
    }
    if (s.list_chunk_at < s.list_chunk.size()) {
        const char* rec = s.list_chunk.data() + s.list_chunk_at;
        s.list_chunk_at += LIST_RECORD_SIZE;
        const void* nul = std::memchr(rec, '\0', LIST_RECORD_SIZE);
        // A record without a NUL is taken at its full 50 characters, so the search never runs into
        // the next record.
        path.assign(rec, nul ? static_cast<const char*>(nul) - rec : LIST_RECORD_SIZE);
        return 1;
    }
    // Reached only when the caller reads to the end; a caller that stops early leaves the list on
    // disk.
    s.list_file.close();
    s.list_done = true;
    dos::remove_host(s.list_host);
    return 0;
}

}  // namespace qlx
