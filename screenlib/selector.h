// The file selector: get_pf_lst lists the files that match a path and a
// pattern with no dialogue; scr_get_pf_lst lets the operator load directories'
// files, remove them, select and deselect them on the two screens of
// i_scr999.dsc and the list page, and leave with F10 or Esc.
//
// Either hands back a result list (filelist.h) that the caller owns and frees
// with free_file_list, also after Esc. The callers' texts are never written
// into. One selector runs at a time; the only way out and back into the same
// run is the result 25 (PF_RETURN_AFTER_LOAD): the caller then holds the
// working list, may take files out with remove_listed_file, and must call
// again with the same list pointer.
//
// A disk error during a directory read asks the operator (critical.h); it may
// end the program with exit code 255.
#pragma once

#include <string>

#include "screenlib/fields.h"
#include "screenlib/filelist.h"

namespace scr {

constexpr int PF_RETURN_AFTER_LOAD = 1;
constexpr int PF_HIDE_DIR_PATH = 2;
constexpr int RESULT_LOADED = 25;

constexpr int SELECTOR_SCREEN_FILE = 999;
constexpr int SELECTOR_PATH_MAX = 64;      // directory paths
constexpr int SELECTOR_PATTERN_MAX = 12;   // file patterns passed in
constexpr int SELECTOR_TITLE_MAX = 78;
constexpr int SELECTOR_FIELDS = 3;         // path, pattern, action letter

// Action indexes of the letters (screen 1: D, R; screen 2: S, D).
constexpr int SEL_LOAD = 0;
constexpr int SEL_REMOVE = 1;
constexpr int SEL_SELECT = 2;
constexpr int SEL_DESELECT = 3;

// Every file matching the path (its last element may hold wildcards to name
// several directories; null or empty: ".") and the pattern (null or empty:
// "*.*"), as a result list in *list, which must be null. 0 (the list null
// when nothing matched); -1 with the rest when a matching directory's path
// was longer than 64 characters or a directory could not be read (denied
// access); -2 out of memory (*list null). Bad arguments are fatal messages.
// The interactive selector says "Cannot read directory" with the
// directory's path on the message line for such a directory, and goes on.
int get_pf_lst(file_node** list, const char* path, const char* pattern);

// The interactive selector; see the header comment. Results: KEY_F10 or
// KEY_ESC with the selected files in *list (null when none); 25 after a load
// with PF_RETURN_AFTER_LOAD; -1 when the list page's tables cannot be made
// (the list left as it was) or the screens cannot be set up; -2 out of memory
// (the list freed, *list null).
int scr_get_pf_lst(file_node** list, const char* path, const char* default_ext, const char* title,
                   int name_first, int name_count, int ext_first, int ext_count, int max_selected, int flags);

// Sets the field's value to the text, left-justified, cut right after it: 0;
// a text wider than the field leaves width asterisks and gives -1.
int set_window_text(screen_field& field, const char* text);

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

struct SelectorState {
    int flags = 0;
    std::string default_pattern;       // "*.EXT", or empty
    std::string title;
    bool refresh_pending = false;      // the list page must be rebuilt from the top node
    bool resume_pending = false;       // 25 was returned
    int current_screen = 0;            // 0 screen 1, 1 screen 2
    int previous_screen = 0;           // the screen the list page was last entered from
    int start_field = 0;               // 0 path, 1 pattern, 2 action
    std::string path, pattern;
    int action = 0;
    screen_field** tables[2] = {nullptr, nullptr};
    int counts[2] = {0, 0};
};

// The module's state, so a test can start from a fresh one.
SelectorState& selector_state();
void reset_selector_state();

}  // namespace scr
