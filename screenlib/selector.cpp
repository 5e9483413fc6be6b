/*
 * Two ways to a list of files run on the same shared state. The quiet one checks its arguments,
 * loads into a temporary list state and puts the selector's own state back. The interactive one
 * sets up the two entry screens and the list page, then loops between them: an accepted screen
 * entry becomes an action on the working list, and F10 or Esc turns the selected files into the
 * caller's result list. Its state outlives the call, because a load may be handed back half way
 * and the run taken up again by the next call.
 */
#include "screenlib/selector.h"

#include <cstring>
#include <exception>

#include "dos/names.h"
#include "kit/kit.h"
#include "screenlib/convert.h"
#include "screenlib/listpage.h"
#include "screenlib/messages.h"
#include "screenlib/paths.h"
#include "screenlib/selectoractions.h"

namespace scr {
namespace {

inline constexpr const char* MSG_PASSED_PATH = "Passed Path = ||%s||";
inline constexpr const char* MSG_PATTERN_TOO_LONG = "Passed filename pattern too long in get_pf_lst().";
inline constexpr const char* MSG_PATH_TOO_LONG = "Passed Path too long in get_pf_lst().";
inline constexpr const char* MSG_LIST_NOT_NULL = "Passed List Not NULL In get_pf_lst().";
inline constexpr const char* MSG_INVALID_PATH_ARG = "Invalid Path In get_pf_lst().";
inline constexpr const char* MSG_INVALID_PATTERN_ARG = "Invalid File Pattern In get_pf_lst().";
inline constexpr const char* MSG_INVALID_EXTENSION = "Invalid Extension Passed In scr_get_pf_lst!";
inline constexpr const char* MSG_NOTHING_NEW = "No Files Matching Path/Pattern.";

FileListState& lists() { return file_list_state(); }

// The whole working list and its records freed; the caller's head null.
int fail_with(file_node** list, int result) {
    FileListState& s = lists();
    // The records point at nodes of the list, so they go first. The tail and top are cleared by
    // hand, as free_file_list is given only the head.
    free_directory_records();
    free_file_list(&s.head);
    s.tail = s.top = nullptr;
    *list = nullptr;
    close_list_page();
    return result;
}

// The end by F10 or Esc: the selected files as a result list in *list.
int end_selector(file_node** list, int key) {
    FileListState& s = lists();
    remove_unselected();
    // The order counts: the unselected files leave first, the records are sorted, and only then
    // are the runs relinked in the records' order. Esc goes the same way as F10; only the returned
    // key differs.
    s.dir_tail = sort_directory_records(&s.dir_head);
    relink_runs_by_records();
    to_result_list();
    *list = s.head;
    // The nodes now belong to the caller alone, so the state must forget them before anything else
    // uses it.
    s.head = s.tail = s.top = nullptr;
    close_list_page();
    kit::kit_clear_screen();
    return key;
}

// While the selector runs the list is its own, and the caller's head may
// point at nodes it has since taken out. When the program ends from inside
// (a disk error that cannot be handled, a fatal message), the working list
// is freed here and the caller's head left null, so that a caller's guard
// frees nothing twice.
class ListFreedOnUnwind {
public:
    explicit ListFreedOnUnwind(file_node** list) : list_(list), exceptions_(std::uncaught_exceptions()) {}
    ~ListFreedOnUnwind() {
        // The count taken at construction is compared with the one now: a higher one means that
        // the scope is left by an exception raised during the run. A plain return finds them equal
        // and leaves the list alone, even when the selector was itself called during an unwinding.
        if (armed && std::uncaught_exceptions() > exceptions_) fail_with(list_, 0);
    }
    // A copy would run the same freeing a second time.
    ListFreedOnUnwind(const ListFreedOnUnwind&) = delete;
    ListFreedOnUnwind& operator=(const ListFreedOnUnwind&) = delete;
    // Stays false until the working list has taken the caller's nodes, so a fatal message during
    // the set-up before that leaves the caller's list untouched.
    bool armed = false;

private:
    file_node** list_;
    int exceptions_;
};

}  // namespace

int get_pf_lst(file_node** list, const char* path, const char* pattern) {
    if (pattern && std::strlen(pattern) > SELECTOR_PATTERN_MAX) {
        message_with(MSG_PASSED_PATH, pattern, MSG_WAIT);
        msg_continue(MSG_PATTERN_TOO_LONG, MSG_FATAL);
    }
    std::string pat = pattern && *pattern ? std::string(pattern) : std::string("*.*");
    std::string dir = path && *path ? dos::to_upper(path) : std::string(".");
    if (static_cast<int>(dir.size()) > SELECTOR_PATH_MAX) msg_continue(MSG_PATH_TOO_LONG, MSG_FATAL);
    if (*list) msg_continue(MSG_LIST_NOT_NULL, MSG_FATAL);
    char buffer[PATH_BUFFER] = {};
    std::strncpy(buffer, dir.c_str(), PATH_BUFFER - 1);
    // Set by normalize_path and needed by check_file_pattern, so the path must be handled before
    // the pattern.
    bool wild = false;
    if (normalize_path(buffer, wild) != PATH_OK) msg_continue(MSG_INVALID_PATH_ARG, MSG_FATAL);
    if (check_file_pattern(pat.c_str(), wild) != PATH_OK) msg_continue(MSG_INVALID_PATTERN_ARG, MSG_FATAL);
    dir = buffer;
    if (!dir.empty() && dir.back() == '\\') dir.pop_back();  // "C:\" lists the root as "C:"

    // A quiet load into a working list of its own, whatever a selector holds.
    FileListState saved = lists();
    lists() = FileListState{};
    // The allocation count is carried into the temporary state and back out again, so the quiet
    // load draws on the same allowance; the rest of the saved state returns unchanged.
    lists().allocations_left = saved.allocations_left;
    bool left_out = false;
    int r = load_directories(dir, dos::to_upper(pat.c_str()), false, left_out);
    if (r == RESULT_NO_MEMORY) {
        free_file_list(&lists().head);
    } else {
        to_result_list();
        *list = lists().head;
    }
    saved.allocations_left = lists().allocations_left;
    lists() = saved;
    if (r == RESULT_NO_MEMORY) return RESULT_NO_MEMORY;
    // A load that matched nothing also comes here and gives 0 with a null list; -1 means only that
    // a directory was left out, and the files found are still in *list.
    return left_out ? -1 : 0;
}

int scr_get_pf_lst(file_node** list, const char* path, const char* default_ext, const char* title, int name_first,
                   int name_count, int ext_first, int ext_count, int max_selected, int flags) {
    SelectorState& sel = selector_state();
    FileListState& s = lists();
    enum class Next { list_page, screen };
    Next next = Next::screen;
    ListFreedOnUnwind owned(list);

    // A resumed run reads no argument but list: title, layout, flags and default pattern are those
    // of the first call, whose screens and list page were not closed by the return.
    if (sel.resume_pending) {
        owned.armed = true;
        sel.resume_pending = false;
        bool fresh = false;
        // The loop goes on after the first fresh node, since each one must be marked. With 3
        // marked nodes and 2 new ones, fresh becomes true and all 5 are marked; a next load that
        // adds none leaves it false.
        for (file_node* n = s.head; n; n = n->next) {
            if (!test_flag_bit(n->flags, FLAG_OFFERED)) {
                set_flag_bit(&n->flags, FLAG_OFFERED);
                fresh = true;
            }
        }
        if (!fresh && !s.removed_offered) {
            msg_continue(MSG_NOTHING_NEW, MSG_WAIT);
            // The refresh mark of the load stays: a listed directory loaded
            // again moved to the end of the list, so the page is rebuilt.
            sel.current_screen = 0;
            next = Next::screen;
        } else {
            next = Next::list_page;
        }
    } else {
        // Set-up.
        s.max_selected = max_selected;
        s.selected = 0;
        sel.flags = flags;
        sel.title = title ? std::string(title).substr(0, SELECTOR_TITLE_MAX) : std::string();
        sel.default_pattern.clear();
        if (default_ext && *default_ext) {
            if (!check_dos_name(default_ext, 3)) msg_continue(MSG_INVALID_EXTENSION, MSG_FATAL);
            sel.default_pattern = "*." + dos::to_upper(default_ext);
        }
        kit::kit_clear_screen();
        // From here the caller's head and the working list name the same nodes, so the guard is
        // armed at once.
        s.head = *list;
        owned.armed = true;
        s.tail = nullptr;
        s.top = nullptr;
        s.dir_head = s.dir_tail = nullptr;
        s.directories = s.files = s.run_count = 0;
        s.removed_offered = false;
        s.page_stale = false;
        sel.refresh_pending = false;
        sel.current_screen = sel.previous_screen = 0;
        sel.start_field = 0;
        auto clamp = [](int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; };
        // Counts outside the range are pulled in: a name_count of 12 becomes 8, a negative one 0.
        // On failure the head is dropped without freeing, so the caller keeps the list.
        if (!compute_layout(clamp(name_first, 8), clamp(name_count, 8), clamp(ext_first, 3), clamp(ext_count, 3))) {
            s.head = nullptr;
            return -1;
        }
        define_cursor_bar();
        std::string path_copy = path ? path : "";
        if (!path_copy.empty() && path_copy.back() == '\\') path_copy.pop_back();
        int r = setup_selector_screens(path_copy.c_str());
        // Unlike the layout failure, a failure from here on frees the caller's nodes too.
        if (r < 0) return fail_with(list, r);
        if (open_list_page(sel.title.c_str()) != 0) return fail_with(list, RESULT_NO_MEMORY);
        next = s.head ? Next::list_page : Next::screen;
    }

    for (;;) {
        if (next == Next::list_page) {
            int key = file_select_keys(sel.default_pattern, 0);
            if (key == kit::KEY_F10 || key == kit::KEY_ESC) return end_selector(list, key);
            sel.current_screen = key == kit::KEY_F2 ? 1 : 0;
            sel.start_field = 0;
            // The path is carried over to the second screen only when the first was the last one
            // left for the list page; otherwise the second keeps its own.
            if (sel.current_screen == 1 && sel.previous_screen == 0) {
                std::string first = selector_field_text(*sel.tables[0][0]).substr(0, SELECTOR_PATH_MAX);
                set_window_text(*sel.tables[1][0], first.c_str());
            }
            next = Next::screen;
            continue;
        }
        screen_field** t = sel.tables[sel.current_screen];
        // With nothing listed the action letter is preset to "D", which on the first screen means
        // a load.
        if (!s.head) set_window_text(*t[2], "D");
        int key = run_selector_screen();
        if (key == -1 || key == RESULT_NO_MEMORY) return fail_with(list, key);
        if (key == kit::KEY_ESC) return end_selector(list, key);
        // There is no page before the screen, and none after it while the list is empty, so the
        // same screen runs again.
        if (key == kit::KEY_PGUP || (key == kit::KEY_PGDN && !s.head)) continue;
        if (key == kit::KEY_PGDN) {
            sel.previous_screen = sel.current_screen;
            next = Next::list_page;
            continue;
        }
        // The failed check has already set the start field to the entry to correct.
        if (!check_selector_entry()) continue;
        int r = apply_selector_action(sel.path, sel.pattern, sel.action);
        if (r == RESULT_NO_MEMORY) return fail_with(list, RESULT_NO_MEMORY);
        if (r == 1) continue;
        // A load that found files, new or all listed already (the resume
        // then says that nothing is new).
        if (sel.action == SEL_LOAD && (sel.flags & PF_RETURN_AFTER_LOAD)) {
            *list = s.head;
            // The caller and the state now share the nodes. The mark is cleared here so that, at
            // the resume, it tells only of removals made in between.
            sel.resume_pending = true;
            s.removed_offered = false;
            return RESULT_LOADED;
        }
        sel.previous_screen = sel.current_screen;
        sel.start_field = 0;
        next = Next::list_page;
    }
}

}  // namespace scr
