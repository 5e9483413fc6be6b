// File lists: the doubly linked lists of file nodes that the file selector
// builds and hands to its callers, the directory reads that fill them, the
// merge sorts that order them, and the selection, count and removal rules.
//
// - A file list is known by its head; its holder owns every node (and each
//   node's dir_text) and frees the list with free_file_list. The head's prev
//   and the tail's next are null.
// - A run is a node that carries dir_text and the nodes after it up to the
//   next node that carries one. In a result list (what callers get) the first
//   file of each run carries the directory's full path ("C:\PROJ", a root as
//   "C:"), so a file's full name is the last dir_text seen, '\' and the name.
//   In the selector's working list each run starts with a directory header
//   node (name: the directory's own name) followed by its files.
// - A node's flags: bit 15 selected, 14 already handed to the caller, 13
//   start of a directory, 0-12 the run's file count (0x1FFF: more than 8190,
//   count the run).
// - Names and paths compare as plain bytes over the whole text.
// - Directory reads run under the library's critical-error handling: the
//   operator's abort of a disk error reads as "nothing found".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dos/find.h"

namespace scr {

constexpr int FILE_NAME_SIZE = 16;
constexpr int FLAG_SELECTED = 15;  // bit numbers of file_node::flags
constexpr int FLAG_OFFERED = 14;
constexpr int FLAG_DIR_START = 13;
constexpr uint16_t RUN_COUNT_BITS = 0x1FFF;
constexpr int RUN_COUNT_MAX = 8190;  // the largest count stored as itself

// Kinds of read_dir_list and find_dir_entry.
constexpr int LIST_FILES = 1;        // normal files (DOS attribute 0)
constexpr int LIST_DIRECTORIES = 2;  // subdirectories, "." and ".." left out

constexpr int RESULT_NO_MEMORY = -2;

struct file_node {
    std::unique_ptr<char[]> dir_text;  // null for a plain file node
    char name[FILE_NAME_SIZE];         // 8.3 name as the search found it; "" for a bare drive
    uint16_t flags;
    file_node* prev;
    file_node* next;
};

// One directory of the selector's working list.
struct dir_record {
    file_node* header;
    file_node* last;  // last file of the run
    dir_record* prev;
    dir_record* next;
};

// The caller's find buffer of find_dir_entry, which carries its search.
struct find_buffer {
    dos::FindSearch search;
    dos::FindEntry found;
};

// Reads a directory into a new list: kind 1 the files matching the search
// path ("C:\PROJ\*.DBF"), kind 2 the subdirectories matching it ("C:\PROJ\L*",
// or "C:\PROJ" for that one directory). The search path "C:" (a bare drive)
// gives one node with an empty name standing for the root, untouched. On
// success the path is cut after its last backslash and the result is the
// number of nodes, in search order. -1: nothing found, or the operator
// aborted a disk error (head and tail untouched). -2: out of memory; the
// nodes read so far stay linked from the head for the caller to free.
// *unreadable (when given): the errno when the directory could not be read
// for a reason that is no disk error (denied access), which no disk-error
// prompt has told the operator; else 0.
int read_dir_list(file_node** head, file_node** tail, std::string& path, int kind, int* unreadable = nullptr);

// The same entries one a call: with a path, the first (the path is then cut
// after its last backslash; a bare drive gives " ", standing for the path
// itself), with null the next one of the buffer's search. Null: no more.
const char* find_dir_entry(std::string* path, int kind, find_buffer& buffer);

// Frees every node of the list and its dir_text; the number of nodes. The
// head is null afterwards.
int free_file_list(file_node** head);

// A zero-filled node: 0, or -2 (out of memory, the node null).
int alloc_file_node(file_node** node);
// A zero-filled directory record, or null when memory runs out.
dir_record* alloc_dir_record();
// Zero-fills the record and frees it.
void free_dir_record(dir_record* record);
// A heap copy of the text for dir_text, or null when memory runs out.
std::unique_ptr<char[]> copy_dir_text(const std::string& text);

int test_flag_bit(uint16_t flags, int bit);
void set_flag_bit(uint16_t* flags, int bit);
void clear_flag_bit(uint16_t* flags, int bit);

// Count bits: count <= 0 changes nothing, >= 8191 stores 0x1FFF, else the
// count; bits 13-15 stay. get_run_count counts the run when the bits say so.
void set_run_count(int count, file_node* node);
int get_run_count(const file_node* node);
// Nodes after the node up to the next node with dir_text.
int count_run_files(const file_node* node);

// out = first + second; null (nothing written) when first is null.
char* join_path(char* out, const char* first, const char* second);

// Sorts a list ascending by name; returns its tail (the head is updated).
file_node* sort_file_run(file_node** head);
// Merges run B into run A (both sorted by name): the tail of the result,
// whose head is A's; B is empty afterwards. A node of B whose name equals one
// of A's is freed, A's stays (with its flags).
file_node* merge_file_runs(file_node** a, file_node** b);
// The same; *dropped is the number of B's nodes freed as duplicates.
file_node* merge_file_runs_counted(file_node** a, file_node** b, int* dropped);

// Sorts a directory list ascending by its headers' dir_text (equal paths
// kept, B's before A's); returns its tail (the head is updated).
dir_record* sort_directory_records(dir_record** head);
// The first record from first up to and including last whose header's
// dir_text equals the path; null when none.
dir_record* find_directory_record(const char* path, dir_record* first, dir_record* last);
// The file of the record's run whose name equals the name; null when none.
file_node* find_file_in_run(const dir_record* record, const char* name);

// Selection against the maximum. set_selection (action 2 select, 3
// deselect): 2 already so, 1 changed, 0 refused ("Too many files selected!").
constexpr int ACTION_SELECT = 2;
constexpr int ACTION_DESELECT = 3;
int set_selection(file_node* node, int action);
int count_selection();
int any_selected();

// Relinks the working list's runs in the order of the directory records.
void relink_runs_by_records();

// Takes a file node out of the working list and frees it; a run left empty
// takes its header and directory record with it. Keeps the counts, the
// selected count and the list page's top node right.
void remove_file_node(file_node* node, dir_record* record);

// For a program that got the working list back with result 25: takes the
// file out (see remove_file_node) and stores the list's head in *head: 1, or
// 0 when the node is no listed file (null, a directory header, or outside
// every listed directory).
int remove_listed_file(file_node** head, file_node* node);

// The state shared with the file selector and its list page.
struct FileListState {
    int max_selected = -1;  // -1: no limit
    int selected = 0;
    file_node* head = nullptr;  // the working list
    file_node* tail = nullptr;
    dir_record* dir_head = nullptr;  // its directory records
    dir_record* dir_tail = nullptr;
    file_node* top = nullptr;  // first node shown on the list page
    int directories = 0;       // counts shown in the list page's border
    int files = 0;
    int run_count = 0;             // files of the directory being handled
    bool removed_offered = false;  // a file handed out before was taken out
    int duplicates = 0;            // dropped by the last counted merge
    bool page_stale = false;       // a file was taken out behind the list page's back
    // Test hook: allocations of nodes and records still allowed (-1: any).
    long allocations_left = -1;
};
FileListState& file_list_state();
// Fresh state. The lists themselves are the selector's to free.
void reset_file_list_state();

// Test hook: node and directory-record allocations fail after n more
// (n < 0: never).
void test_fail_allocations_after(long n);

// Frees a list when it goes out of scope unless released: keeps a list that
// is being built from leaking when the program ends through an exception.
class ListHolder {
public:
    ListHolder() = default;
    ~ListHolder() { free_file_list(&head); }
    ListHolder(const ListHolder&) = delete;
    ListHolder& operator=(const ListHolder&) = delete;
    file_node* release() {
        file_node* h = head;
        head = nullptr;
        return h;
    }
    file_node* head = nullptr;
    file_node* tail = nullptr;
};

}  // namespace scr
