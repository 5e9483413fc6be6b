/*
 * Turns a flat file list into a grouped working list and back, in place, on the linked list in
 * file_list_state(). In the flat form the first file of each run carries the directory path in
 * dir_text; to_working_list moves it to a header node and adds a record of the run's header and
 * last file. remove_unselected works through those records, and to_result_list hands the paths
 * back and frees headers and records.
 */
#include "screenlib/worklist.h"

#include <cstring>
#include <utility>

#include "screenlib/filelist.h"
#include "screenlib/selectorstate.h"

namespace scr {
namespace {

FileListState& lists() { return file_list_state(); }

// Removes the unselected files of one directory's run.
void remove_unselected_in_dir(dir_record* record) {
    file_node* header = record->header;
    int left = 0;
    for (file_node* n = header->next; n && !n->dir_text;) {
        // Both values are taken before the removal, which may free n and change record->last.
        file_node* next = n->next;
        bool last = n == record->last;
        if (!test_flag_bit(n->flags, FLAG_SELECTED)) {
            // The only file left behind the header takes header and record with it, so neither may
            // be touched afterwards.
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

}  // namespace

bool extension_matches(const char* name, const std::string& default_pattern) {
    if (default_pattern.empty()) return true;
    const char* point = std::strchr(name, '.');
    if (!point) return false;
    // Compares from the first '.', case included: "a.tar.gz" gives ".tar.gz" and does not match
    // "*.gz". A pattern that is not empty must contain a '.', or substr throws.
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
            // Both allocations come before any link changes, so a failure leaves the list intact,
            // with the earlier runs already converted.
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
            // The header goes in before n, so the walk, which continues at n->next, does not visit
            // it.
            header->next = n;
            if (n->prev)
                n->prev->next = header;
            else
                s.head = header;
            n->prev = header;
            r->header = header;
            r->last = n;
            r->prev = s.dir_tail;
            if (s.dir_tail)
                s.dir_tail->next = r;
            else
                s.dir_head = r;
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

void to_result_list() {
    FileListState& s = lists();
    for (file_node* n = s.head; n;) {
        file_node* next = n->next;
        if (!n->dir_text) {
            n = next;
            continue;
        }
        file_node* after = next;  // where the walk goes on
        // A header with no file behind it is removed along with its path.
        if (next && !next->dir_text) {
            next->dir_text = std::move(n->dir_text);
            // Only the count bits come from the header; the file keeps its other flags, its
            // selection among them.
            next->flags = static_cast<uint16_t>((next->flags & ~RUN_COUNT_BITS) | (n->flags & RUN_COUNT_BITS));
            set_flag_bit(&next->flags, FLAG_DIR_START);
            // The first file now has a dir_text of its own and would be taken for a header, so the
            // walk skips it.
            after = next->next;
        }
        if (n->prev)
            n->prev->next = next;
        else
            s.head = next;
        if (next)
            next->prev = n->prev;
        else
            s.tail = n->prev;
        delete n;
        n = after;
    }
    // The records still point to the deleted headers, so they go too.
    free_directory_records();
}

void free_directory_records() {
    FileListState& s = lists();
    while (s.dir_head) {
        dir_record* next = s.dir_head->next;
        free_dir_record(s.dir_head);
        s.dir_head = next;
    }
    s.dir_tail = nullptr;
}

}  // namespace scr
