// The drawing scan: which drawings belong to the scope, and the drawing list.
//
// Drawing names: characters 0-4 are the module name (loop, PCU, module
// digits), 5-6 the sheet, 7 the revision; 0-6 are the stem. Of drawings with
// one stem only the highest revision counts (signed 8-bit compare; on a tie
// the one found later).
//
// The scan recognises the project's structure from the current directory:
// flat (drawings here), deep (L<d>\P<c><d> directories) or semi-deep
// (P<c><d> directories here), after following the directory hint of the first
// module header file here, if it has one. The paths found go into the
// 50-byte records of \list.dat in the root of the current drive (where it
// was created, whatever the hint changed); the table build reads them back
// with next_list_entry, which deletes the list at its end.
//
// Directory searches go through the DOS layer's find first / find next; the
// result of a search is the pattern's directory part followed by the name
// found. Messages go to the screen only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "dos/binfile.h"
#include "dos/find.h"
#include "dos/names.h"

namespace qlx {

constexpr int STRUCTURE_FLAT = 1;
constexpr int STRUCTURE_DEEP = 2;
constexpr int STRUCTURE_SEMIDEEP = 3;

constexpr int LIST_RECORD_SIZE = 50;       // one drawing path record of \list.dat
constexpr size_t LIST_CHUNK_RECORDS = 64;  // records read at a time
constexpr int MAX_LIST_PATH = LIST_RECORD_SIZE - 1;
constexpr int MHD_HEADER_SIZE = 512;   // what the scan reads of a module header file
constexpr int HINT_FLAG_OFFSET = 154;  // neither NUL nor blank: the hint is set
constexpr int HINT_OFFSET = 164;
constexpr int HINT_LEN = 12;
constexpr const char* LIST_DAT = "\\LIST.DAT";

// One of the two searches: its own snapshot, so both can interleave.
struct PathSearch {
    dos::FindSearch search;
    dos::FindEntry entry;     // the entry the next call hands out
    bool have_entry = false;  // outcome of the last find first / find next
};

// The scan's module state.
struct ScanState {
    PathSearch file;
    PathSearch dir;
    std::string found_dir;  // e.g. "L1\P05\*" or "P05\*"
    int structure = 0;
    bool detected = false;
    bool walk_first = true;   // next_drawing_file has not searched yet
    bool inside_dir = false;  // walking the drawings of current_dir
    std::string current_dir;
    std::string list_host;      // where \list.dat was created
    dos::BinaryFile list_file;  // open for next_list_entry
    int64_t list_at = 0;        // where the next chunk of records begins
    std::string list_chunk;     // records read and not yet taken
    size_t list_chunk_at = 0;
    bool list_first_call = true;
    std::set<std::string> unreadable;  // directories said to be unreadable
    bool list_done = false;
};

ScanState& scan_state();
void reset_scan_state();

using dos::file_name_part;

// 1 and the next regular file matching the pattern, 0 when none is left.
int find_file(std::string_view pattern, std::string& result, bool first);
// 1 and the next sub-directory ("." and ".." never), 0 when none is left.
int find_dir(std::string_view pattern, std::string& result, bool first);
int find_deep_dir(std::string_view pattern, int depth);
int find_semideep_dir(std::string_view pattern, int depth);
std::string get_found_dir();
int has_drawings();
// Follows a directory hint: trailing blanks and a closing '\' go; a drive
// letter makes that drive current too. A failure is reported and the scan
// stays where it is.
void change_to_dir(std::string_view path);
// 1, 2 or 3; ends the run when the surroundings are none of them.
int detect_structure(bool verbose);
int next_drawing_file(std::string_view scope_pattern, std::string& path, bool verbose);

// Writes \list.dat for the scope.
void build_list_dat(std::string_view scope_pattern, bool verbose);
// 1 and the next drawing path; 0 once the list is exhausted (it is then
// closed and deleted).
int next_list_entry(std::string& path);

}  // namespace qlx
