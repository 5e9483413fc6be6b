#include "screenlib/selector.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "kit/kit.h"
#include "screenlib/listpage.h"
#include "screenlib/messages.h"
#include "screenlib/paths.h"
#include "screenlib/screenfile.h"
#include "screenlib/screenrun.h"

namespace scr {
namespace {

inline constexpr const char* MSG_PASSED_PATH = "Passed Path = ||%s||";
inline constexpr const char* MSG_PATTERN_TOO_LONG = "Passed filename pattern too long in get_pf_lst().";
inline constexpr const char* MSG_PATH_TOO_LONG = "Passed Path too long in get_pf_lst().";
inline constexpr const char* MSG_LIST_NOT_NULL = "Passed List Not NULL In get_pf_lst().";
inline constexpr const char* MSG_INVALID_PATH_ARG = "Invalid Path In get_pf_lst().";
inline constexpr const char* MSG_INVALID_PATTERN_ARG = "Invalid File Pattern In get_pf_lst().";
inline constexpr const char* MSG_INVALID_EXTENSION = "Invalid Extension Passed In scr_get_pf_lst!";
inline constexpr const char* MSG_INVALID_PATH = "Invalid Path!";
inline constexpr const char* MSG_INVALID_PATTERN = "Invalid Pattern!";
inline constexpr const char* MSG_INVALID_SELECTION = "Invalid Selection!";
inline constexpr const char* MSG_EXTENSION_MISMATCH = "Invalid Pattern!  Extension Does Not Match Default!";
inline constexpr const char* MSG_EMPTY_LIST = "Cannot Remove From Empty List";
inline constexpr const char* MSG_NO_MATCH = "No files matching Path/Pattern.";
inline constexpr const char* MSG_NOTHING_NEW = "No Files Matching Path/Pattern.";
inline constexpr const char* MSG_SUBDIR_TOO_LONG = "Path string too long for subdirectory %s";
inline constexpr const char* MSG_CANNOT_READ_DIR = "Cannot read directory %s";
inline constexpr const char* MSG_TOO_FEW_FIELDS = "Screen %d of i_scr999.dsc: fewer than three fields";

inline constexpr const char* STATUS_LOADING = "Loading and Sorting Files . . .";
inline constexpr const char* STATUS_REMOVING = "Removing Files . . .";
inline constexpr const char* STATUS_SELECTING = "Selecting Files . . .";
inline constexpr const char* STATUS_DESELECTING = "Deselecting Files . . .";

constexpr int SELECTOR_RUN_FLAGS = RS_KEEP_AFTER_F10 | RS_RETURN_PAGE_KEYS;

FileListState& lists() { return file_list_state(); }

void message_with(const char* format, const char* text, int kind) {
    char line[160];
    std::snprintf(line, sizeof line, format, text);
    msg_continue(line, kind);
}

std::string upper(const char* text) {
    std::string out(text ? text : "");
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The full path of a directory the search found: the search's parent part
// (cut after its last backslash) and the name; a bare drive is itself.
std::string directory_path(const std::string& parent, const char* name) {
    if (parent.size() == 2 && parent[1] == ':') return parent;
    return parent + name;
}

// Runs a directory's files (sorted) into the working list; see load step 4.
// The files run from files->head; count of them. The result: files added.
int merge_directory_run(file_node* header, ListHolder& files, int count, bool interactive, int& added) {
    FileListState& s = lists();
    SelectorState& sel = selector_state();
    dir_record* record = nullptr;
    if (interactive && s.head) record = find_directory_record(header->dir_text.get(), s.dir_head, s.dir_tail);
    if (record) {
        // Listed already: the old run leaves its place, takes the new files
        // (the listed node of a name wins) and goes to the end.
        file_node* old_header = record->header;
        int old_count = get_run_count(old_header);
        file_node* last = record->last;
        if (old_header->prev) old_header->prev->next = last->next;
        else s.head = last->next;
        if (last->next) last->next->prev = old_header->prev;
        else s.tail = old_header->prev;
        old_header->prev = last->next = nullptr;
        delete header;
        file_node* old_files = old_header->next;
        old_header->next = nullptr;
        if (old_files) old_files->prev = nullptr;
        int dropped = 0;
        file_node* tail = merge_file_runs_counted(&old_files, &files.head, &dropped);
        files.tail = nullptr;
        header = old_header;
        header->next = old_files;
        old_files->prev = header;
        record->last = tail;
        added = count - dropped;
        set_run_count(old_count + added, header);
        if (record->prev) record->prev->next = record->next;
        else s.dir_head = record->next;
        if (record->next) record->next->prev = record->prev;
        else s.dir_tail = record->prev;
        record->prev = record->next = nullptr;
    } else {
        if (interactive) {
            record = alloc_dir_record();
            if (!record) {
                delete header;
                return RESULT_NO_MEMORY;
            }
        }
        file_node* first = files.head;
        file_node* tail = files.tail;
        files.release();
        header->next = first;
        first->prev = header;
        if (record) {
            record->header = header;
            record->last = tail;
        }
        set_run_count(count, header);
        added = count;
        ++s.directories;
    }
    // The run and its record at the end.
    file_node* run_tail = header;
    while (run_tail->next) run_tail = run_tail->next;
    header->prev = s.tail;
    if (s.tail) s.tail->next = header;
    else s.head = header;
    s.tail = run_tail;
    if (record) {
        record->prev = s.dir_tail;
        if (s.dir_tail) s.dir_tail->next = record;
        else s.dir_head = record;
        s.dir_tail = record;
    }
    s.files += added;
    if (interactive && !sel.refresh_pending) {
        s.top = header;
        sel.refresh_pending = true;
    }
    return 0;
}

// Loads the files matching the pattern of every directory matching the path:
// the files added (0: all were listed), -1 nothing found, -2 out of memory.
// left_out: a directory was left out for its path's length, or could not be
// read (quiet mode; the interactive one says so on the message line).
int load_directories(const std::string& path, const std::string& pattern, bool interactive, bool& left_out) {
    left_out = false;
    auto unreadable = [&](const std::string& dir) {
        if (interactive) message_with(MSG_CANNOT_READ_DIR, dir.c_str(), MSG_WAIT);
        else left_out = true;
    };
    std::string search = path;
    ListHolder dirs;
    int denied = 0;
    int r = read_dir_list(&dirs.head, &dirs.tail, search, LIST_DIRECTORIES, &denied);
    if (r == RESULT_NO_MEMORY) return RESULT_NO_MEMORY;
    if (r < 0) {
        if (denied) {
            std::string parent = search.substr(0, search.rfind('\\') + 1);
            if (parent.size() > 3) parent.pop_back();   // "C:\" stays the root
            unreadable(parent);
        }
        return -1;
    }
    sort_file_run(&dirs.head);
    int added_total = 0;
    bool any = false;
    while (dirs.head) {
        file_node* dir = dirs.head;
        dirs.head = dir->next;
        if (dirs.head) dirs.head->prev = nullptr;
        dir->next = nullptr;
        // The directory's node is held until the list takes it: a disk error
        // in the read below may end the program (exit 255).
        ListHolder current;
        current.head = dir;
        std::string full = directory_path(search, dir->name);
        if (static_cast<int>(full.size()) > SELECTOR_PATH_MAX) {
            if (interactive) message_with(MSG_SUBDIR_TOO_LONG, dir->name, MSG_WAIT);
            else left_out = true;
            continue;
        }
        dir->dir_text = copy_dir_text(full);
        if (!dir->dir_text) return RESULT_NO_MEMORY;
        set_flag_bit(&dir->flags, FLAG_DIR_START);
        std::string file_search = full + "\\" + pattern;
        ListHolder files;
        int count = read_dir_list(&files.head, &files.tail, file_search, LIST_FILES, &denied);
        if (count < 0) {
            if (count == RESULT_NO_MEMORY) return RESULT_NO_MEMORY;
            if (denied) unreadable(full);
            continue;
        }
        files.tail = sort_file_run(&files.head);
        int added = 0;
        current.release();
        if (merge_directory_run(dir, files, count, interactive, added) != 0) return RESULT_NO_MEMORY;
        any = true;
        added_total += added;
    }
    return any ? added_total : -1;
}

void free_records() {
    FileListState& s = lists();
    while (s.dir_head) {
        dir_record* next = s.dir_head->next;
        free_dir_record(s.dir_head);
        s.dir_head = next;
    }
    s.dir_tail = nullptr;
}

// Working list -> result list: each header's first file takes its path,
// bit 13 and count; headers (and their records) go.
void to_result_list() {
    FileListState& s = lists();
    for (file_node* n = s.head; n;) {
        file_node* next = n->next;
        if (!n->dir_text) {
            n = next;
            continue;
        }
        file_node* after = next;   // where the walk goes on
        if (next && !next->dir_text) {
            next->dir_text = std::move(n->dir_text);
            next->flags = static_cast<uint16_t>((next->flags & ~RUN_COUNT_BITS) | (n->flags & RUN_COUNT_BITS));
            set_flag_bit(&next->flags, FLAG_DIR_START);
            after = next->next;
        }
        if (n->prev) n->prev->next = next;
        else s.head = next;
        if (next) next->prev = n->prev;
        else s.tail = n->prev;
        delete n;
        n = after;
    }
    free_records();
}

// The whole working list and its records freed; the caller's head null.
int fail_with(file_node** list, int result) {
    FileListState& s = lists();
    free_records();
    free_file_list(&s.head);
    s.tail = s.top = nullptr;
    *list = nullptr;
    close_list_page();
    return result;
}

// Removes the unselected files of one directory's run.
void remove_unselected_in_dir(dir_record* record) {
    file_node* header = record->header;
    int left = 0;
    for (file_node* n = header->next; n && !n->dir_text;) {
        file_node* next = n->next;
        bool last = n == record->last;
        if (!test_flag_bit(n->flags, FLAG_SELECTED)) {
            bool run_goes = record->last == n && n->prev == header;
            remove_file_node(n, record);
            if (run_goes) return;
        } else {
            ++left;
        }
        if (last) break;
        n = next;
    }
    set_run_count(left, header);
}

// The matching pass of remove, select and deselect: the files listed that
// match; affected, those changed.
void mark_matching_files(const std::string& path, const std::string& pattern, int action, int& matched,
                         int& affected) {
    FileListState& s = lists();
    matched = affected = 0;
    std::string search = path;
    find_buffer dirs;
    bool stop = false;
    for (const char* name = find_dir_entry(&search, LIST_DIRECTORIES, dirs); name && !stop;
         name = find_dir_entry(nullptr, LIST_DIRECTORIES, dirs)) {
        std::string full = std::strcmp(name, " ") == 0 ? path : directory_path(search, name);
        if (static_cast<int>(full.size()) > SELECTOR_PATH_MAX) {
            message_with(MSG_SUBDIR_TOO_LONG, name, MSG_WAIT);
            continue;
        }
        dir_record* record = find_directory_record(full.c_str(), s.dir_head, s.dir_tail);
        if (!record) continue;
        file_node* header = record->header;
        bool gone = false;
        find_buffer files;
        std::string file_search = full + "\\" + pattern;
        for (const char* file = find_dir_entry(&file_search, LIST_FILES, files); file && !gone && !stop;
             file = find_dir_entry(nullptr, LIST_FILES, files)) {
            file_node* n = find_file_in_run(record, file);
            if (!n) continue;
            ++matched;
            if (action == SEL_REMOVE) {
                gone = record->last == n && n->prev == header;
                remove_file_node(n, record);
                ++affected;
                continue;
            }
            int r = set_selection(n, action == SEL_SELECT ? ACTION_SELECT : ACTION_DESELECT);
            if (r == 1) ++affected;
            if (r == 0) stop = true;
        }
        if (action == SEL_REMOVE && !gone) set_run_count(count_run_files(header), header);
    }
    if (!s.head) s.top = nullptr;
}

// One action after a screen: 0 done, 1 nothing found (the screen runs
// again), -2 out of memory.
int apply_selector_action(const std::string& path, const std::string& pattern, int action) {
    FileListState& s = lists();
    SelectorState& sel = selector_state();
    if (action == SEL_LOAD) {
        show_status(STATUS_LOADING);
        bool too_long = false;
        int r = load_directories(path, pattern, true, too_long);
        hide_status();
        if (r == RESULT_NO_MEMORY) return RESULT_NO_MEMORY;
        if (r < 0) {
            // No mark here: a pending one would keep the next load that
            // finds files from opening the page at its directory.
            msg_continue(MSG_NO_MATCH, MSG_WAIT);
            return 1;
        }
        sel.refresh_pending = true;
        return 0;
    }
    if (action == SEL_REMOVE && !s.head) {
        msg_continue(MSG_EMPTY_LIST, MSG_WAIT);
        return 1;
    }
    show_status(action == SEL_REMOVE ? STATUS_REMOVING : action == SEL_SELECT ? STATUS_SELECTING : STATUS_DESELECTING);
    int matched = 0, affected = 0;
    mark_matching_files(path, pattern, action, matched, affected);
    hide_status();
    if (affected > 0) sel.refresh_pending = true;
    if (matched == 0) {
        msg_continue(MSG_NO_MATCH, MSG_WAIT);
        return 1;
    }
    return 0;
}

int letter_index(int screen, char letter) {
    if (screen == 0) return letter == 'D' ? SEL_LOAD : letter == 'R' ? SEL_REMOVE : -1;
    return letter == 'S' ? SEL_SELECT : letter == 'D' ? SEL_DESELECT : -1;
}

// Trailing blanks off a field's value.
std::string field_text(const screen_field& f) {
    std::string text(f.value ? f.value : "");
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Checks the values of the screen that ran: true with path, pattern and
// action stored; false after the message, with the start field set.
bool check_selector_entry() {
    SelectorState& sel = selector_state();
    screen_field** t = sel.tables[sel.current_screen];
    char path[PATH_BUFFER] = {};
    std::string typed = upper(field_text(*t[0]).c_str());
    std::strncpy(path, typed.c_str(), PATH_BUFFER - 1);
    std::string pattern = upper(field_text(*t[1]).c_str());
    std::string letter = upper(field_text(*t[2]).c_str());
    bool wild = false;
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
    sel.path = normal;
    sel.pattern = pattern;
    sel.action = action;
    return true;
}

// Loads screens 2 and 1 and fills their fields: 0, or setup_screen's
// negative result (-1 too for a screen of fewer than three fields).
int setup_selector_screens(const char* path) {
    SelectorState& sel = selector_state();
    for (int screen : {2, 1}) {
        screen_field** table = nullptr;
        int count = 0;
        int r = setup_screen(SELECTOR_SCREEN_FILE, screen, table, count);
        if (r < 0) return r;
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
        if (path && *path) set_window_text(*t[0], path);
        t[2]->options |= OPT_UPPER_CASE;
    }
    redisplay_screen(sel.tables[0], sel.counts[0], 0);
    return 0;
}

// The end by F10 or Esc: the selected files as a result list in *list.
int end_selector(file_node** list, int key) {
    FileListState& s = lists();
    remove_unselected();
    s.dir_tail = sort_directory_records(&s.dir_head);
    relink_runs_by_records();
    to_result_list();
    *list = s.head;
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
        if (armed && std::uncaught_exceptions() > exceptions_) fail_with(list_, 0);
    }
    ListFreedOnUnwind(const ListFreedOnUnwind&) = delete;
    ListFreedOnUnwind& operator=(const ListFreedOnUnwind&) = delete;
    bool armed = false;

private:
    file_node** list_;
    int exceptions_;
};

int run_selector_screen() {
    SelectorState& sel = selector_state();
    return run_screen(sel.tables[sel.current_screen], sel.start_field, sel.counts[sel.current_screen],
                      SELECTOR_RUN_FLAGS);
}

}  // namespace

SelectorState& selector_state() {
    static SelectorState state;
    return state;
}

void reset_selector_state() { selector_state() = SelectorState{}; }

int set_window_text(screen_field& field, const char* text) {
    fill_with_blanks(field.value, field.width);
    if (justify_text(field.value, 0, -field.width, text) != 0) return -1;
    field.value[std::strlen(text)] = '\0';
    return 0;
}

bool extension_matches(const char* name, const std::string& default_pattern) {
    if (default_pattern.empty()) return true;
    const char* point = std::strchr(name, '.');
    if (!point) return false;
    return default_pattern.substr(default_pattern.find('.')) == point;
}

void remove_unselected() {
    FileListState& s = lists();
    for (dir_record* r = s.dir_head; r;) {
        dir_record* next = r->next;
        remove_unselected_in_dir(r);
        r = next;
    }
    if (!s.head) s.top = nullptr;
}

int to_working_list() {
    FileListState& s = lists();
    const std::string& def = selector_state().default_pattern;
    s.selected = 0;
    s.directories = s.files = 0;
    dir_record* record = nullptr;
    for (file_node* n = s.head; n; n = n->next) {
        if (test_flag_bit(n->flags, FLAG_SELECTED)) {
            // count_selection is asked only for files that may be selected.
            if (!extension_matches(n->name, def) || !count_selection()) clear_flag_bit(&n->flags, FLAG_SELECTED);
        }
        if (n->dir_text) {
            file_node* header = nullptr;
            if (alloc_file_node(&header) != 0) return RESULT_NO_MEMORY;
            dir_record* r = alloc_dir_record();
            if (!r) {
                delete header;
                return RESULT_NO_MEMORY;
            }
            header->flags = n->flags;
            clear_flag_bit(&header->flags, FLAG_SELECTED);
            set_flag_bit(&header->flags, FLAG_DIR_START);
            header->dir_text = std::move(n->dir_text);
            clear_flag_bit(&n->flags, FLAG_DIR_START);
            header->prev = n->prev;
            header->next = n;
            if (n->prev) n->prev->next = header;
            else s.head = header;
            n->prev = header;
            r->header = header;
            r->last = n;
            r->prev = s.dir_tail;
            if (s.dir_tail) s.dir_tail->next = r;
            else s.dir_head = r;
            s.dir_tail = r;
            record = r;
            ++s.directories;
        }
        if (record) record->last = n;
        ++s.files;
        if (!n->next) s.tail = n;
    }
    return 0;
}

int get_pf_lst(file_node** list, const char* path, const char* pattern) {
    if (pattern && std::strlen(pattern) > SELECTOR_PATTERN_MAX) {
        message_with(MSG_PASSED_PATH, pattern, MSG_WAIT);
        msg_continue(MSG_PATTERN_TOO_LONG, MSG_FATAL);
    }
    std::string pat = pattern && *pattern ? std::string(pattern) : std::string("*.*");
    std::string dir = path && *path ? upper(path) : std::string(".");
    if (static_cast<int>(dir.size()) > SELECTOR_PATH_MAX) msg_continue(MSG_PATH_TOO_LONG, MSG_FATAL);
    if (*list) msg_continue(MSG_LIST_NOT_NULL, MSG_FATAL);
    char buffer[PATH_BUFFER] = {};
    std::strncpy(buffer, dir.c_str(), PATH_BUFFER - 1);
    bool wild = false;
    if (normalize_path(buffer, wild) != PATH_OK) msg_continue(MSG_INVALID_PATH_ARG, MSG_FATAL);
    if (check_file_pattern(pat.c_str(), wild) != PATH_OK) msg_continue(MSG_INVALID_PATTERN_ARG, MSG_FATAL);
    dir = buffer;
    if (!dir.empty() && dir.back() == '\\') dir.pop_back();   // "C:\" lists the root as "C:"

    // A quiet load into a working list of its own, whatever a selector holds.
    FileListState saved = lists();
    lists() = FileListState{};
    lists().allocations_left = saved.allocations_left;
    bool left_out = false;
    int r = load_directories(dir, upper(pat.c_str()), false, left_out);
    if (r == RESULT_NO_MEMORY) {
        free_file_list(&lists().head);
    } else {
        to_result_list();
        *list = lists().head;
    }
    saved.allocations_left = lists().allocations_left;
    lists() = saved;
    if (r == RESULT_NO_MEMORY) return RESULT_NO_MEMORY;
    return left_out ? -1 : 0;
}

int scr_get_pf_lst(file_node** list, const char* path, const char* default_ext, const char* title,
                   int name_first, int name_count, int ext_first, int ext_count, int max_selected, int flags) {
    SelectorState& sel = selector_state();
    FileListState& s = lists();
    enum class Next { list_page, screen };
    Next next = Next::screen;
    ListFreedOnUnwind owned(list);

    if (sel.resume_pending) {
        owned.armed = true;
        sel.resume_pending = false;
        bool fresh = false;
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
            sel.default_pattern = "*." + upper(default_ext);
        }
        kit::kit_clear_screen();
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
        if (!compute_layout(clamp(name_first, 8), clamp(name_count, 8), clamp(ext_first, 3), clamp(ext_count, 3))) {
            s.head = nullptr;
            return -1;
        }
        define_cursor_bar();
        std::string path_copy = path ? path : "";
        if (!path_copy.empty() && path_copy.back() == '\\') path_copy.pop_back();
        int r = setup_selector_screens(path_copy.c_str());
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
            if (sel.current_screen == 1 && sel.previous_screen == 0) {
                std::string first = field_text(*sel.tables[0][0]).substr(0, SELECTOR_PATH_MAX);
                set_window_text(*sel.tables[1][0], first.c_str());
            }
            next = Next::screen;
            continue;
        }
        screen_field** t = sel.tables[sel.current_screen];
        if (!s.head) set_window_text(*t[2], "D");
        int key = run_selector_screen();
        if (key == -1 || key == RESULT_NO_MEMORY) return fail_with(list, key);
        if (key == kit::KEY_ESC) return end_selector(list, key);
        if (key == kit::KEY_PGUP || (key == kit::KEY_PGDN && !s.head)) continue;
        if (key == kit::KEY_PGDN) {
            sel.previous_screen = sel.current_screen;
            next = Next::list_page;
            continue;
        }
        if (!check_selector_entry()) continue;
        int r = apply_selector_action(sel.path, sel.pattern, sel.action);
        if (r == RESULT_NO_MEMORY) return fail_with(list, RESULT_NO_MEMORY);
        if (r == 1) continue;
        // A load that found files, new or all listed already (the resume
        // then says that nothing is new).
        if (sel.action == SEL_LOAD && (sel.flags & PF_RETURN_AFTER_LOAD)) {
            *list = s.head;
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
