// The file selector's actions on its working list: load the files of the
// directories a path names, and remove, select or deselect the listed files
// that match a path and a pattern. The quiet load of get_pf_lst is the same
// load with no message and no directory records.
#pragma once

#include <string>

namespace scr {

// The message line (msg_continue) with the text put into the format.
void message_with(const char* format, const char* text, int kind);

// Loads the files matching the pattern of every directory matching the path:
// the files added (0: all were listed), -1 nothing found, -2 out of memory.
// left_out: a directory was left out for its path's length, or could not be
// read (quiet mode; the interactive one says so on the message line).
int load_directories(const std::string& path, const std::string& pattern, bool interactive, bool& left_out);

// One action (SEL_LOAD ... SEL_DESELECT) after a screen: 0 done, 1 nothing
// found (the screen runs again), -2 out of memory.
int apply_selector_action(const std::string& path, const std::string& pattern, int action);

}  // namespace scr
