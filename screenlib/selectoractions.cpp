/*
 * Carries out the selector's actions on the working list, which is a chain of runs: a header node
 * with the directory's path, then that directory's sorted files. In an interactive load each run
 * also has a directory record pointing at its header and last node, and a loaded run and its
 * record both go to the end of their chains. A load reads each matching directory and merges it as
 * a run; the other actions search the directories again and look the names found up in the runs.
 * Changes set a refresh mark in the selector state for the list page.
 */
#include "screenlib/selectoractions.h"

#include <cstdio>
#include <cstring>

#include "screenlib/filelist.h"
#include "screenlib/messages.h"
#include "screenlib/selectorstate.h"

namespace scr {
namespace {

inline constexpr const char* MSG_EMPTY_LIST = "Cannot Remove From Empty List";
inline constexpr const char* MSG_NO_MATCH = "No files matching Path/Pattern.";
inline constexpr const char* MSG_SUBDIR_TOO_LONG = "Path string too long for subdirectory %s";
inline constexpr const char* MSG_CANNOT_READ_DIR = "Cannot read directory %s";

inline constexpr const char* STATUS_LOADING = "Loading and Sorting Files . . .";
inline constexpr const char* STATUS_REMOVING = "Removing Files . . .";
inline constexpr const char* STATUS_SELECTING = "Selecting Files . . .";
inline constexpr const char* STATUS_DESELECTING = "Deselecting Files . . .";

FileListState& lists() { return file_list_state(); }

// The full path of a directory the search found: the search's parent part
// (cut after its last backslash) and the name; a bare drive is itself.
std::string directory_path(const std::string& parent, const char* name) {
    // A parent "C:\WORK\" and the name "SRC" give "C:\WORK\SRC"; "C:" gives "C:" whatever the
    // name.
    if (parent.size() == 2 && parent[1] == ':') return parent;
    return parent + name;
}

// Runs a directory's files (sorted) into the working list; see load step 4.
// The files run from files->head; count of them. The result: files added.
int merge_directory_run(file_node* header, ListHolder& files, int count, bool interactive, int& added) {
    // Takes over the header: it is linked in, or deleted when the listed run's own header is kept
    // or no record can be had. The files run must hold at least one node, as both branches use the
    // first without a test. The return value is 0 or RESULT_NO_MEMORY; the files added go out
    // through the last parameter.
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
        // The whole run, from its header to its last node, is cut out in one piece by joining its
        // two neighbours, or by moving the list's head or tail when it stood at an end.
        if (old_header->prev)
            old_header->prev->next = last->next;
        else
            s.head = last->next;
        if (last->next)
            last->next->prev = old_header->prev;
        else
            s.tail = old_header->prev;
        // Both ends are closed so that the merge cannot walk into other runs; the header is then
        // split off too, as only files are merged.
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
        // With 5 files listed and 4 read, 3 of them by the same names, 3 are dropped, 1 is added
        // and the run counts 6.
        added = count - dropped;
        set_run_count(old_count + added, header);
        // The record leaves its place as the run did, so that both are appended below.
        if (record->prev)
            record->prev->next = record->next;
        else
            s.dir_head = record->next;
        if (record->next)
            record->next->prev = record->prev;
        else
            s.dir_tail = record->prev;
        record->prev = record->next = nullptr;
    } else {
        if (interactive) {
            record = alloc_dir_record();
            // Tested before the files are released: on this return their holder still owns them.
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
        // Only a new run counts as a directory; one loaded again was counted before.
        ++s.directories;
    }
    // The run and its record at the end.
    file_node* run_tail = header;
    while (run_tail->next) run_tail = run_tail->next;
    header->prev = s.tail;
    if (s.tail)
        s.tail->next = header;
    else
        s.head = header;
    s.tail = run_tail;
    if (record) {
        record->prev = s.dir_tail;
        if (s.dir_tail)
            s.dir_tail->next = record;
        else
            s.dir_head = record;
        s.dir_tail = record;
    }
    s.files += added;
    // The first run merged sets the top of the page and the mark then keeps later ones from moving
    // it: after a load of three directories the page opens at the first.
    if (interactive && !sel.refresh_pending) {
        s.top = header;
        sel.refresh_pending = true;
    }
    return 0;
}

// The matching pass of remove, select and deselect: the files listed that
// match; affected, those changed.
void mark_matching_files(const std::string& path, const std::string& pattern, int action, int& matched, int& affected) {
    FileListState& s = lists();
    matched = affected = 0;
    // A copy, because the search cuts its text down to the parent part while the full path is
    // still needed for the entry named " ", which stands for the path itself.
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
        // The file search runs inside the directory search, and a call with null goes on from its
        // buffer, so each needs its own.
        find_buffer files;
        std::string file_search = full + "\\" + pattern;
        for (const char* file = find_dir_entry(&file_search, LIST_FILES, files); file && !gone && !stop;
             file = find_dir_entry(nullptr, LIST_FILES, files)) {
            file_node* n = find_file_in_run(record, file);
            if (!n) continue;
            ++matched;
            if (action == SEL_REMOVE) {
                // Must be worked out before the node is removed. A file that is both first and
                // last leaves its run empty, and then neither header nor record may be used again:
                // the loop ends and the count is not set.
                gone = record->last == n && n->prev == header;
                remove_file_node(n, record);
                ++affected;
                continue;
            }
            int r = set_selection(n, action == SEL_SELECT ? ACTION_SELECT : ACTION_DESELECT);
            if (r == 1) ++affected;
            // A result of 0 ends the whole pass, the remaining directories included. Files changed
            // up to then stay changed.
            if (r == 0) stop = true;
        }
        if (action == SEL_REMOVE && !gone) set_run_count(count_run_files(header), header);
    }
    if (!s.head) s.top = nullptr;
}

}  // namespace

void message_with(const char* format, const char* text, int kind) {
    // A longer text is cut to 159 characters. The format must take exactly one string.
    char line[160];
    std::snprintf(line, sizeof line, format, text);
    msg_continue(line, kind);
}

int load_directories(const std::string& path, const std::string& pattern, bool interactive, bool& left_out) {
    left_out = false;
    auto unreadable = [&](const std::string& dir) {
        if (interactive)
            message_with(MSG_CANNOT_READ_DIR, dir.c_str(), MSG_WAIT);
        else
            left_out = true;
    };
    std::string search = path;
    ListHolder dirs;
    int denied = 0;
    int r = read_dir_list(&dirs.head, &dirs.tail, search, LIST_DIRECTORIES, &denied);
    if (r == RESULT_NO_MEMORY) return RESULT_NO_MEMORY;
    if (r < 0) {
        if (denied) {
            // The search's last element is cut off for the message: "C:\WORK\SUB*" names
            // "C:\WORK".
            std::string parent = search.substr(0, search.rfind('\\') + 1);
            if (parent.size() > 3) parent.pop_back();  // "C:\" stays the root
            unreadable(parent);
        }
        return -1;
    }
    // The runs are appended in this order, so new directories are listed sorted within one load.
    sort_file_run(&dirs.head);
    int added_total = 0;
    bool any = false;
    while (dirs.head) {
        file_node* dir = dirs.head;
        // The first node is detached completely, so that the two holders never own the same node
        // and any early return frees both parts.
        dirs.head = dir->next;
        if (dirs.head) dirs.head->prev = nullptr;
        dir->next = nullptr;
        // The directory's node is held until the list takes it: a disk error
        // in the read below may end the program (exit 255).
        ListHolder current;
        current.head = dir;
        std::string full = directory_path(search, dir->name);
        if (static_cast<int>(full.size()) > SELECTOR_PATH_MAX) {
            if (interactive)
                message_with(MSG_SUBDIR_TOO_LONG, dir->name, MSG_WAIT);
            else
                left_out = true;
            continue;
        }
        dir->dir_text = copy_dir_text(full);
        if (!dir->dir_text) return RESULT_NO_MEMORY;
        set_flag_bit(&dir->flags, FLAG_DIR_START);
        std::string file_search = full + "\\" + pattern;
        ListHolder files;
        int count = read_dir_list(&files.head, &files.tail, file_search, LIST_FILES, &denied);
        // A directory without matching files is passed over silently; its node is freed with the
        // holder.
        if (count < 0) {
            if (count == RESULT_NO_MEMORY) return RESULT_NO_MEMORY;
            if (denied) unreadable(full);
            continue;
        }
        files.tail = sort_file_run(&files.head);
        int added = 0;
        // Released before the call, since the merge may delete the node; the holder would
        // otherwise free it again.
        current.release();
        if (merge_directory_run(dir, files, count, interactive, added) != 0) return RESULT_NO_MEMORY;
        any = true;
        added_total += added;
    }
    // Files found but all listed already give 0, and -1 is kept for no run at all, so the caller
    // can tell a repeated load from an empty search.
    return any ? added_total : -1;
}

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
        // Set even when no file was added, because a directory loaded again has moved to the end
        // of the list.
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
    // Matched and affected differ: selecting files that are selected already matches them but
    // changes nothing, so the result is 0 without a refresh.
    if (affected > 0) sel.refresh_pending = true;
    if (matched == 0) {
        msg_continue(MSG_NO_MATCH, MSG_WAIT);
        return 1;
    }
    return 0;
}

}  // namespace scr
