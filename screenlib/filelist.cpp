/*
 * Builds, orders and edits doubly linked lists of directory entries for the file selector.
 * read_dir_list searches under the critical-error handler and appends nodes to a ListHolder, which
 * frees them if the read ends early and otherwise hands them to the caller. sort_list and
 * merge_lists order both file nodes and directory records, but drop equal names for files alone.
 * Selection, relinking and removal work on the shared FileListState, whose links, records, top
 * node and counts must change together.
 */
#include "screenlib/filelist.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <type_traits>

#include "screenlib/critical.h"
#include "screenlib/messages.h"

namespace scr {
namespace {

inline constexpr const char* MSG_TOO_MANY_SELECTED = "Too many files selected!";

bool allocation_allowed() {
    // Negative means no limit. With 2 left, two calls succeed and later ones fail: the count stops
    // at 0, since going below it would lift the limit.
    long& left = file_list_state().allocations_left;
    if (left < 0) return true;
    if (left == 0) return false;
    --left;
    return true;
}

// The library's handler around one directory search; the saved vector comes
// back however the search ends.
class HandlerInstalled {
public:
    HandlerInstalled() { install_crit_err_handler(); }
    ~HandlerInstalled() { set_crit_err_handler(1); }
    HandlerInstalled(const HandlerInstalled&) = delete;
    HandlerInstalled& operator=(const HandlerInstalled&) = delete;
};

// A find first under the handler with the operator's say on a failure:
// 0 found, -1 nothing (or ignored failure), -2 aborted. *unreadable: the
// errno of a directory that could not be read for a reason that is no disk
// error (so no prompt told the operator), else 0.
int first_with_prompt(const std::string& path, uint8_t attr, find_buffer& buffer, int* unreadable = nullptr) {
    for (;;) {
        int r = dos::find_first(path, attr, buffer.search, buffer.found);
        const bool disk_error = crit_err_state().failed;
        // A directory that is not there is nothing found, not an unreadable one.
        const int e = buffer.search.error;
        // Set afresh on each round, so a retry that succeeds brings it back to 0.
        if (unreadable) *unreadable = r != 0 && !disk_error && e != ENOENT && e != ENOTDIR ? e : 0;
        int answer = crit_err_prompt();
        if (answer == CRIT_PROMPT_ABORT) return -2;
        if (answer == CRIT_PROMPT_RETRY) continue;
        return r;
    }
}

bool skipped(const dos::FindEntry& e, int kind) {
    // As in DOS, a search with the directory attribute returns normal files too, so each entry's
    // attribute is tested. The dot test drops "." and ".." and also other names that begin with a
    // dot.
    return kind == LIST_DIRECTORIES && (!(e.attr & dos::ATTR_DIRECTORY) || e.name[0] == '.');
}

uint8_t attribute_of(int kind) { return kind == LIST_DIRECTORIES ? dos::ATTR_DIRECTORY : 0; }

bool bare_drive(const std::string& path) { return path.size() == 2 && path[1] == ':'; }

void cut_after_last_backslash(std::string& path) {
    size_t at = path.rfind('\\');
    if (at != std::string::npos) path.resize(at + 1);
}

int name_order(const file_node* a, const file_node* b) { return std::strcmp(a->name, b->name); }
int path_order(const dir_record* a, const dir_record* b) {
    return std::strcmp(a->header->dir_text.get(), b->header->dir_text.get());
}

// Moves node n (of some other list) into a list just before `at` (null: at
// the end, after tail).
template <class T>
void link_before(T*& head, T* at, T* tail, T* n) {
    if (!at) {
        n->prev = tail;
        n->next = nullptr;
        if (tail)
            tail->next = n;
        else
            head = n;
        return;
    }
    n->next = at;
    n->prev = at->prev;
    if (at->prev)
        at->prev->next = n;
    else
        head = n;
    at->prev = n;
}

// Takes B's first node off B.
template <class T>
T* pop_front(T** b) {
    T* n = *b;
    *b = n->next;
    if (*b) (*b)->prev = nullptr;
    // With next cleared the node is a list of one, so merge_lists can pass it to free_file_list
    // without losing the rest of B.
    n->next = nullptr;
    return n;
}

// Merges the sorted list B into the sorted list A in place and returns the
// tail. Of two equal file nodes B's is freed (and counted); of two equal
// directory records B's goes first.
template <class T, class Order>
T* merge_lists(T** a, T** b, Order order) {
    // current walks A while B is used up from its front. For files A = 1 3 and B = 2 3 4: 1 is
    // passed, 2 goes before 3, B's 3 is freed, A's 3 is passed, and 4 is hung on the end.
    T* current = *a;
    T* tail = nullptr;
    while (current || *b) {
        if (!current) {
            // A is used up: the rest of B follows its tail in one step.
            T* rest = *b;
            *b = nullptr;
            if (tail) {
                tail->next = rest;
                rest->prev = tail;
            } else {
                *a = rest;
            }
            while (rest->next) rest = rest->next;
            return rest;
        }
        tail = current;
        // With B empty the answer is forced to "smaller", so the walk goes on to A's end. It is
        // needed even with nothing left to merge, because it finds the tail to return.
        int c = *b ? order(current, *b) : -1;
        if constexpr (std::is_same_v<T, file_node>) {
            if (c == 0) {
                file_node* dup = pop_front(b);
                free_file_list(&dup);
                ++file_list_state().duplicates;
                continue;
            }
        }
        if (c < 0) {
            current = current->next;
            continue;
        }
        // current is not advanced, because B's next node may belong before it too. The null tail
        // is not read, as current is set here.
        link_before(*a, current, static_cast<T*>(nullptr), pop_front(b));
    }
    return tail;
}

// The merge sort of the lists: the first node becomes run B, the rest run A;
// every second node of A moves to B's front; both sorted, B merged into A.
template <class T, class Order>
T* sort_list(T** head, Order order) {
    T* h = *head;
    if (!h || !h->next) return h;
    T* b = h;
    T* a = h->next;
    a->prev = nullptr;
    b->next = nullptr;
    // From 1 2 3 4 5, b starts as 1 and a as 2 3 4 5; 3 and then 5 move over, leaving a = 2 4 and
    // b = 5 3 1. The two runs differ by at most one node, which keeps the recursion shallow.
    for (T* cur = a; cur && cur->next; cur = cur->next) {
        T* take = cur->next;
        cur->next = take->next;
        if (take->next) take->next->prev = cur;
        take->prev = nullptr;
        take->next = b;
        b->prev = take;
        b = take;
    }
    sort_list(&a, order);
    sort_list(&b, order);
    // The merge may change a's head once more, so *head is set after it. For file nodes it also
    // frees equal names, so a sorted run holds each name once and the shared duplicates counter
    // rises.
    T* tail = merge_lists(&a, &b, order);
    *head = a;
    return tail;
}

void unlink_node(FileListState& s, file_node* n) {
    if (n->prev)
        n->prev->next = n->next;
    else
        s.head = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        s.tail = n->prev;
    n->prev = n->next = nullptr;
}

void unlink_record(FileListState& s, dir_record* r) {
    if (r->prev)
        r->prev->next = r->next;
    else
        s.dir_head = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else
        s.dir_tail = r->prev;
    r->prev = r->next = nullptr;
}

dir_record* record_of_header(const file_node* header) {
    for (dir_record* r = file_list_state().dir_head; r; r = r->next)
        if (r->header == header) return r;
    return nullptr;
}

}  // namespace

FileListState& file_list_state() {
    static FileListState state;
    return state;
}

void reset_file_list_state() { file_list_state() = FileListState{}; }

void test_fail_allocations_after(long n) { file_list_state().allocations_left = n < 0 ? -1 : n; }

int alloc_file_node(file_node** node) {
    *node = allocation_allowed() ? new (std::nothrow) file_node{} : nullptr;
    return *node ? 0 : RESULT_NO_MEMORY;
}

dir_record* alloc_dir_record() { return allocation_allowed() ? new (std::nothrow) dir_record{} : nullptr; }

// Releases the record alone; its header and files are nodes of the file list and stay there.
void free_dir_record(dir_record* record) {
    if (!record) return;
    *record = dir_record{};
    delete record;
}

std::unique_ptr<char[]> copy_dir_text(const std::string& text) {
    std::unique_ptr<char[]> copy(new (std::nothrow) char[text.size() + 1]);
    if (copy) std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

int free_file_list(file_node** head) {
    int count = 0;
    file_node* n = *head;
    while (n) {
        file_node* next = n->next;
        delete n;  // its dir_text with it
        ++count;
        n = next;
    }
    *head = nullptr;
    return count;
}

int read_dir_list(file_node** head, file_node** tail, std::string& path, int kind, int* unreadable) {
    if (unreadable) *unreadable = 0;
    if (bare_drive(path)) {
        file_node* n = nullptr;
        if (alloc_file_node(&n) != 0) return RESULT_NO_MEMORY;
        *head = *tail = n;
        return 1;
    }
    HandlerInstalled handler;
    ListHolder read;  // freed if the program ends inside the search
    find_buffer buffer;
    int r = first_with_prompt(path, attribute_of(kind), buffer, unreadable);
    // This -2 is first_with_prompt's abort and not RESULT_NO_MEMORY, which has the same value, so
    // the caller gets -1 instead.
    if (r == -2) return -1;
    int count = 0;
    while (r == 0) {
        if (!skipped(buffer.found, kind)) {
            file_node* n = nullptr;
            // The nodes read so far are released to the caller; otherwise the holder would free
            // them on return. *tail is not set on this path.
            if (alloc_file_node(&n) != 0) {
                *head = read.release();
                return RESULT_NO_MEMORY;
            }
            // Copies at most 15 characters; the node's zero fill supplies the terminator that
            // strncpy leaves out for a longer name.
            std::strncpy(n->name, buffer.found.name.c_str(), FILE_NAME_SIZE - 1);
            link_before(read.head, static_cast<file_node*>(nullptr), read.tail, n);
            read.tail = n;
            ++count;
        }
        for (;;) {
            r = dos::find_next(buffer.search, buffer.found);
            int answer = crit_err_prompt();
            if (answer == CRIT_PROMPT_ABORT) return -1;  // the holder frees what was read
            if (answer != CRIT_PROMPT_RETRY) break;
        }
    }
    // Also the case when entries were found but all of them skipped, such as "." and ".."; the
    // path then keeps its pattern.
    if (count == 0) return -1;
    *tail = read.tail;
    *head = read.release();
    cut_after_last_backslash(path);
    return count;
}

const char* find_dir_entry(std::string* path, int kind, find_buffer& buffer) {
    int r;
    if (path) {
        buffer = find_buffer{};
        if (bare_drive(*path)) return " ";
        {
            HandlerInstalled handler;
            r = first_with_prompt(*path, attribute_of(kind), buffer);
        }
        if (r == -2) return nullptr;
    } else {
        r = dos::find_next(buffer.search, buffer.found);
    }
    while (r == 0 && skipped(buffer.found, kind)) r = dos::find_next(buffer.search, buffer.found);
    if (r != 0) return nullptr;
    if (path) cut_after_last_backslash(*path);
    // The text lies in the caller's buffer, and the next call with that buffer replaces it, so a
    // name to be kept must be copied.
    return buffer.found.name.c_str();
}

int test_flag_bit(uint16_t flags, int bit) { return (flags >> bit) & 1; }
void set_flag_bit(uint16_t* flags, int bit) { *flags = static_cast<uint16_t>(*flags | (1u << bit)); }
void clear_flag_bit(uint16_t* flags, int bit) { *flags = static_cast<uint16_t>(*flags & ~(1u << bit)); }

void set_run_count(int count, file_node* node) {
    // Zero does not clear an old count, so a run that has become empty has to be removed, not set
    // to 0.
    if (count <= 0) return;
    uint16_t bits = count > RUN_COUNT_MAX ? RUN_COUNT_BITS : static_cast<uint16_t>(count);
    node->flags = static_cast<uint16_t>((node->flags & ~RUN_COUNT_BITS) | bits);
}

int get_run_count(const file_node* node) {
    int bits = node->flags & RUN_COUNT_BITS;
    return bits == RUN_COUNT_BITS ? count_run_files(node) : bits;
}

int count_run_files(const file_node* node) {
    int count = 0;
    for (const file_node* n = node->next; n && !n->dir_text; n = n->next) ++count;
    return count;
}

char* join_path(char* out, const char* first, const char* second) {
    if (!first) return nullptr;
    std::strcpy(out, first);
    std::strcat(out, second);
    return out;
}

file_node* sort_file_run(file_node** head) { return sort_list(head, name_order); }

file_node* merge_file_runs(file_node** a, file_node** b) { return merge_lists(a, b, name_order); }

file_node* merge_file_runs_counted(file_node** a, file_node** b, int* dropped) {
    FileListState& s = file_list_state();
    // Sorting raises the same counter, so it starts from 0 here to hold just this merge's drops.
    s.duplicates = 0;
    file_node* tail = merge_file_runs(a, b);
    *dropped = s.duplicates;
    return tail;
}

dir_record* sort_directory_records(dir_record** head) { return sort_list(head, path_order); }

dir_record* find_directory_record(const char* path, dir_record* first, dir_record* last) {
    for (dir_record* r = first; r; r = r->next) {
        if (std::strcmp(r->header->dir_text.get(), path) == 0) return r;
        if (r == last) break;
    }
    return nullptr;
}

file_node* find_file_in_run(const dir_record* record, const char* name) {
    // last null or equal to the header means a run without files; without this test the walk would
    // go on into the next directory's run.
    if (!record->last || record->last == record->header) return nullptr;
    for (file_node* n = record->header->next; n; n = n->next) {
        if (std::strcmp(n->name, name) == 0) return n;
        if (n == record->last) break;
    }
    return nullptr;
}

int count_selection() {
    FileListState& s = file_list_state();
    if (s.max_selected == -1 || s.selected < s.max_selected) {
        ++s.selected;
        return 1;
    }
    msg_continue(MSG_TOO_MANY_SELECTED, MSG_WAIT);
    return 0;
}

int set_selection(file_node* node, int action) {
    int state = test_flag_bit(node->flags, FLAG_SELECTED) ? ACTION_SELECT : ACTION_DESELECT;
    if (state == action) return 2;
    if (action == ACTION_SELECT) {
        // Counted before the bit is set, since a refusal at the limit must leave the node
        // unselected.
        if (!count_selection()) return 0;
        set_flag_bit(&node->flags, FLAG_SELECTED);
        return 1;
    }
    --file_list_state().selected;
    clear_flag_bit(&node->flags, FLAG_SELECTED);
    return 1;
}

int any_selected() {
    for (const file_node* n = file_list_state().head; n; n = n->next)
        if (test_flag_bit(n->flags, FLAG_SELECTED)) return 1;
    return 0;
}

void relink_runs_by_records() {
    FileListState& s = file_list_state();
    file_node* previous_last = nullptr;
    // Builds the new order from the front; previous_last ends the part already placed. With runs A
    // C B and records A B C, A is in place, B is cut out and put after A, and C is then found in
    // place. Each run must already be linked in the working list.
    for (dir_record* r = s.dir_head; r; r = r->next) {
        file_node* first = r->header;
        file_node* last = r->last ? r->last : r->header;
        bool in_place = previous_last ? previous_last->next == first : s.head == first;
        if (!in_place) {
            // Unlink the run [first, last] ...
            if (first->prev)
                first->prev->next = last->next;
            else
                s.head = last->next;
            if (last->next)
                last->next->prev = first->prev;
            else
                s.tail = first->prev;
            // ... and insert it after the previous run (at the head for the first).
            file_node* after = previous_last ? previous_last->next : s.head;
            first->prev = previous_last;
            last->next = after;
            if (previous_last)
                previous_last->next = first;
            else
                s.head = first;
            if (after)
                after->prev = last;
            else
                s.tail = last;
        }
        previous_last = last;
    }
}

void remove_file_node(file_node* node, dir_record* record) {
    FileListState& s = file_list_state();
    file_node* header = record->header;
    bool top_moved = false;
    // The top moves on before the unlink, which clears node->next. It may land on the next
    // directory's header, or be null at the end of the list.
    if (s.top == node) {
        s.top = node->next;
        top_moved = true;
    }
    // Needs node->prev, so this too comes before the unlink. Taking out a run's only file makes
    // last equal to the header, the sign of an empty run tested below.
    if (record->last == node) record->last = node->prev;
    if (test_flag_bit(node->flags, FLAG_SELECTED)) --s.selected;
    unlink_node(s, node);
    delete node;
    --s.files;
    if (record->last == header) {
        // The run is empty: its header and record go too.
        if (s.top == header) {
            s.top = record->next ? record->next->header : nullptr;
            top_moved = true;
        }
        unlink_node(s, header);
        delete header;
        unlink_record(s, record);
        free_dir_record(record);
        --s.directories;
    }
    // Nothing followed the removed top, so the page goes back to the list's start, or stays null
    // when the list is now empty.
    if (top_moved && !s.top) s.top = s.head;
}

int remove_listed_file(file_node** head, file_node* node) {
    if (!node || node->dir_text) return 0;
    file_node* header = node->prev;
    while (header && !header->dir_text) header = header->prev;
    if (!header) return 0;
    dir_record* record = record_of_header(header);
    if (!record) return 0;
    FileListState& s = file_list_state();
    // Read before the removal, which may free the header. A run of 8191 files is counted node by
    // node here, and the 8190 left can then be stored as itself.
    s.run_count = get_run_count(header);
    if (test_flag_bit(node->flags, FLAG_OFFERED)) s.removed_offered = true;
    // True for a run's only file: the header is freed along with it, so the count must not be
    // written there afterwards.
    const bool run_goes = record->last == node && node->prev == header;
    remove_file_node(node, record);
    --s.run_count;
    if (!run_goes) set_run_count(s.run_count, header);
    s.page_stale = true;  // the list page's grid may hold the node
    *head = s.head;
    return 1;
}

}  // namespace scr
