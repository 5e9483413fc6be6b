// The file selector's values and its run's state: the flags a caller passes,
// the screen file and its limits, the action letters, and what one run keeps
// between its screens and the list page (selector.h runs it). Data only, so
// the list page can read the run's flags, title and refresh mark without
// knowing the selector above it.
#pragma once

#include <string>

#include "screenlib/fields.h"

namespace scr {

constexpr int PF_RETURN_AFTER_LOAD = 1;
constexpr int PF_HIDE_DIR_PATH = 2;
constexpr int RESULT_LOADED = 25;

constexpr int SELECTOR_SCREEN_FILE = 999;
constexpr int SELECTOR_PATH_MAX = 64;     // directory paths
constexpr int SELECTOR_PATTERN_MAX = 12;  // file patterns passed in
constexpr int SELECTOR_TITLE_MAX = 78;
constexpr int SELECTOR_FIELDS = 3;  // path, pattern, action letter

// Action indexes of the letters (screen 1: D, R; screen 2: S, D).
constexpr int SEL_LOAD = 0;
constexpr int SEL_REMOVE = 1;
constexpr int SEL_SELECT = 2;
constexpr int SEL_DESELECT = 3;

struct SelectorState {
    int flags = 0;
    std::string default_pattern;  // "*.EXT", or empty
    std::string title;
    bool refresh_pending = false;  // the list page must be rebuilt from the top node
    bool resume_pending = false;   // 25 was returned
    int current_screen = 0;        // 0 screen 1, 1 screen 2
    int previous_screen = 0;       // the screen the list page was last entered from
    int start_field = 0;           // 0 path, 1 pattern, 2 action
    std::string path, pattern;
    int action = 0;
    screen_field** tables[2] = {nullptr, nullptr};
    int counts[2] = {0, 0};
};

// The module's state, so a test can start from a fresh one.
SelectorState& selector_state();
void reset_selector_state();

}  // namespace scr
