// The file selector's list hand-over. A caller's result list (filelist.h)
// becomes the selector's working list, with a header node and a directory
// record for each directory's run; at the end the working list goes back as
// a result list, each run's path, start bit and count on its first file.
#pragma once

#include <string>

namespace scr {

// True when the default pattern is empty, or the name's text from its first
// '.' equals the default pattern's (a name without '.' never matches).
bool extension_matches(const char* name, const std::string& default_pattern);

// Turns the caller's result list (the working list's head) into the working
// list: a header and a directory record for each run; selections of another
// extension than the default, or beyond the maximum, are dropped. 0, or -2.
int to_working_list();

// Removes every unselected file of the working list (directories left
// without files go too).
void remove_unselected();

// Working list -> result list: each header's first file takes its path,
// bit 13 and count; headers (and their records) go.
void to_result_list();

// Frees every directory record of the working list.
void free_directory_records();

}  // namespace scr
