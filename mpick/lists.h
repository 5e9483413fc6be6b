// The list files written for the chosen modules: MSTR.LST in each module
// directory, one binary drawing list per module, and MPICK.LST in the start
// directory. MSTR.LST and MPICK.LST are made anew in place and written
// unbuffered, so what was written before an end of the program is on disk;
// MPICK.LST never through a link, FIFO or device planted in its place. A
// drawing list is written whole to a temporary file that replaces the old
// one (a planted link is replaced, never followed), so it is never torn.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "dos/find.h"
#include "dos/names.h"
#include "mpick/modules.h"

namespace mpick {

constexpr int MAX_DRAWINGS = 360;           // names in one module drawing list
constexpr size_t DRAWING_LIST_HEADER = 50;  // count and zero bytes
constexpr size_t DRAWING_RECORD = 50;       // one NUL-padded drawing name
constexpr size_t STEM_LEN = 7;              // module name and sheet

// Modes of delete_old_lists and write_module_lists.
enum ListMode : int { LISTS_BOTH = 0, LISTS_MSTR_ONLY = 1, LISTS_DRAWINGS_ONLY = 2 };

// For each processed node: in its directory, deletes MSTR.LST (mode != 2)
// and the module drawing list (mode != 1) when they exist.
void delete_old_lists(std::FILE* log, const ModuleNode* node, int process_all, const std::string& start_dir, int mode);

// For each processed node: in its directory, appends its line to MSTR.LST
// (mode != 2) and builds its drawing list (mode != 1).
void write_module_lists(std::FILE* log, const ModuleNode* node, int process_all, const std::string& start_dir,
                        int mode);

// Builds one module drawing list in the current directory from the drawings
// matching the pattern: per stem the highest revision, sorted by name.
void MAKE_LIST_FILE(const std::string& pattern, const std::string& list_name, const std::string& module);

// Writes MPICK.LST in the start directory: anew for append 0, else appended.
void BUILD_MPICK_LIST(std::FILE* log, const ModuleNode* root, const std::string& start_dir, int append);

// Starts (first set) or continues a search for normal files; 0 and the name,
// non-zero when there is no further name.
int find_next_name(dos::FindSearch& search, const std::string& pattern, std::string& name, int first);

using dos::file_name_part;

// Byte comparison for sorting: negative, zero or positive.
int compare_names(const std::string& a, const std::string& b);

// The sheet filter: seven characters before the point, and the two sheet
// characters, as a string, from "00" to "Z9".
bool sheet_in_range(std::string_view name);

}  // namespace mpick
