/*
 * Prepares, runs and checks the two entry screens of the selector. The set-up keeps each screen's
 * field table in the selector state, and the running and checking use the table of the current
 * screen. The code relies on a fixed field order: path, pattern, action letter. A checked entry
 * goes back into the state, from where the selector takes its action.
 */
#include "screenlib/selectorscreens.h"

#include <cstdio>
#include <cstring>

#include "dos/names.h"
#include "screenlib/convert.h"
#include "screenlib/messages.h"
#include "screenlib/paths.h"
#include "screenlib/screenfile.h"
#include "screenlib/screenrun.h"
#include "screenlib/selectorstate.h"
#include "screenlib/worklist.h"

namespace scr {
namespace {

inline constexpr const char* MSG_INVALID_PATH = "Invalid Path!";
inline constexpr const char* MSG_INVALID_PATTERN = "Invalid Pattern!";
inline constexpr const char* MSG_INVALID_SELECTION = "Invalid Selection!";
inline constexpr const char* MSG_EXTENSION_MISMATCH = "Invalid Pattern!  Extension Does Not Match Default!";
inline constexpr const char* MSG_TOO_FEW_FIELDS = "Screen %d of i_scr999.dsc: fewer than three fields";

// The page stays visible while the entry is checked and acted on, and the page keys come back to
// the selector's loop, which uses them to reach the list page.
constexpr int SELECTOR_RUN_FLAGS = RS_KEEP_AFTER_F10 | RS_RETURN_PAGE_KEYS;

// "D" depends on the screen: load on the first, deselect on the second.
int letter_index(int screen, char letter) {
    if (screen == 0) return letter == 'D' ? SEL_LOAD : letter == 'R' ? SEL_REMOVE : -1;
    return letter == 'S' ? SEL_SELECT : letter == 'D' ? SEL_DESELECT : -1;
}

}  // namespace

int set_window_text(screen_field& field, const char* text) {
    fill_with_blanks(field.value, field.width);
    if (justify_text(field.value, 0, -field.width, text) != 0) return -1;
    // The value ends right after the text, with the blanks left behind the terminator.
    field.value[std::strlen(text)] = '\0';
    return 0;
}

std::string selector_field_text(const screen_field& f) {
    std::string text(f.value ? f.value : "");
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool check_selector_entry() {
    SelectorState& sel = selector_state();
    screen_field** t = sel.tables[sel.current_screen];
    char path[PATH_BUFFER] = {};
    std::string typed = dos::to_upper(selector_field_text(*t[0]).c_str());
    std::strncpy(path, typed.c_str(), PATH_BUFFER - 1);
    std::string pattern = dos::to_upper(selector_field_text(*t[1]).c_str());
    std::string letter = dos::to_upper(selector_field_text(*t[2]).c_str());
    bool wild = false;
    // The typed length is tested as well, because the copy in the buffer may have been cut.
    if (typed.size() > MAX_DOS_PATH || normalize_path(path, wild) != PATH_OK) {
        msg_continue(MSG_INVALID_PATH, MSG_WAIT);
        sel.start_field = 0;
        return false;
    }
    std::string normal = path;
    if (!normal.empty() && normal.back() == '\\') normal.pop_back();
    if (check_file_pattern(pattern.c_str(), wild) != PATH_OK) {
        msg_continue(MSG_INVALID_PATTERN, MSG_WAIT);
        sel.start_field = 1;
        return false;
    }
    // Only the first character counts; an empty field becomes a zero character and is refused.
    int action = letter_index(sel.current_screen, letter.empty() ? '\0' : letter[0]);
    if (action < 0) {
        msg_continue(MSG_INVALID_SELECTION, MSG_WAIT);
        sel.start_field = 2;
        return false;
    }
    if (sel.current_screen == 1 && !extension_matches(pattern.c_str(), sel.default_pattern)) {
        msg_continue(MSG_EXTENSION_MISMATCH, MSG_WAIT);
        sel.start_field = 1;
        return false;
    }
    // Stored only after all checks, so a refused entry leaves the former path, pattern and action
    // in place.
    sel.path = normal;
    sel.pattern = pattern;
    sel.action = action;
    return true;
}

int setup_selector_screens(const char* path) {
    SelectorState& sel = selector_state();
    for (int screen : {2, 1}) {
        screen_field** table = nullptr;
        int count = 0;
        int r = setup_screen(SELECTOR_SCREEN_FILE, screen, table, count);
        if (r < 0) return r;
        // The fields are later used by index without a test, so a shorter screen must be refused
        // here.
        if (count < SELECTOR_FIELDS) {
            char line[80];
            std::snprintf(line, sizeof line, MSG_TOO_FEW_FIELDS, screen);
            msg_continue(line, MSG_WAIT);
            return -1;
        }
        sel.tables[screen - 1] = table;
        sel.counts[screen - 1] = count;
    }
    for (int i = 0; i < 2; ++i) {
        screen_field** t = sel.tables[i];
        set_window_text(*t[1], sel.default_pattern.empty() ? "*.*" : sel.default_pattern.c_str());
        // Without a path the field keeps what the screen's set-up gave it.
        if (path && *path) set_window_text(*t[0], path);
        t[2]->options |= OPT_UPPER_CASE;
    }
    // Drawn last, so that the first screen shows the values just set.
    redisplay_screen(sel.tables[0], sel.counts[0], 0);
    return 0;
}

int run_selector_screen() {
    SelectorState& sel = selector_state();
    return run_screen(sel.tables[sel.current_screen], sel.start_field, sel.counts[sel.current_screen],
                      SELECTOR_RUN_FLAGS);
}

}  // namespace scr
