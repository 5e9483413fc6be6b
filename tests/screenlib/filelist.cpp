/*
 * Drives the file list functions against real files in a temporary directory that stands for drive
 * D: reading, sorting, merging, selecting, removing, and the answers to disk errors. Tests of the
 * working list build it by hand in the shared FileListState, as one chain of nodes in which a
 * header with a directory text precedes the files of its run, plus a chain of directory records
 * that point into it. TearDown frees the nodes that hang on the member list, so a test that filled
 * the state has to hand its nodes back there or empty the list before it ends.
 */
#include "screenlib/filelist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/program_exit.h"
#include "dos/critical.h"
#include "dos/drives.h"
#include "kit/kit.h"
#include "screenlib/critical.h"
#include "screenlib/state.h"
#include "snapshot.h"
#include "tests/support/testutil.h"

namespace {

using testutil::TempDir;

// The caller owns the node and frees it as part of a list. A directory text makes it the header of
// a run; files are made without one. The name is copied with strcpy, so it has to fit the space in
// the node.
scr::file_node* node(const char* name, const char* dir = nullptr) {
    scr::file_node* n = nullptr;
    EXPECT_EQ(scr::alloc_file_node(&n), 0);
    std::strcpy(n->name, name);
    if (dir) n->dir_text = scr::copy_dir_text(dir);
    return n;
}

// A list of nodes named by the words of the text ("A B C").
scr::file_node* list_of(const std::string& names) {
    scr::file_node* head = nullptr;
    scr::file_node* tail = nullptr;
    size_t i = 0;
    while (i < names.size()) {
        size_t j = names.find(' ', i);
        // The last word has no blank after it and ends with the text. For "A B" i takes the values
        // 0, 2 and 4, and 4 is past the size of 3, so the loop stops. An empty text gives a null
        // list.
        if (j == std::string::npos) j = names.size();
        scr::file_node* n = node(names.substr(i, j - i).c_str());
        n->prev = tail;
        if (tail)
            tail->next = n;
        else
            head = n;
        tail = n;
        i = j + 1;
    }
    return head;
}

// The names of a list, and checks that its back links agree.
std::string names(const scr::file_node* head) {
    std::string out;
    // prev trails n by one node, so a back link left wrong by a sort, a merge or a relink fails
    // here even when the forward order is right. The head has to have a null prev.
    const scr::file_node* prev = nullptr;
    for (const scr::file_node* n = head; n; prev = n, n = n->next) {
        EXPECT_EQ(n->prev, prev) << n->name;
        out += (out.empty() ? "" : " ") + std::string(n->name);
    }
    return out;
}

class FileList : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        saved_ = ::getcwd(buf, sizeof buf);
        kit::kit_test_start("");
        scr::reset_library();
        dos::reset_critical_state();
        // Maps D: to the directory d, so that the file d/P/A.DBF is found by the library as
        // D:\P\A.DBF.
        dos::init_drives("D=" + tmp / "d", tmp / "d");
    }
    void TearDown() override {
        scr::free_file_list(&list);
        dos::reset_critical_state();
        (void)::chdir(saved_.c_str());
    }
    // Paths are relative to the root of D: and written with slashes, while the library is given
    // backslashes. The content is one byte, as the tests look at names and kinds.
    void files(const std::vector<std::string>& paths) {
        for (const auto& p : paths) testutil::write_file(tmp / ("d/" + p), "x");
    }
    // Builds a working list of runs: each entry "DIR:A B C" (files of the run).
    void working(const std::vector<std::string>& runs) {
        scr::FileListState& s = scr::file_list_state();
        for (const auto& run : runs) {
            // The directory has a colon of its own, hence the search from the right: "D:\P:A B"
            // splits at index 4 into "D:\P" and "A B".
            size_t colon = run.rfind(':');
            std::string dir = run.substr(0, colon);
            scr::file_node* h = node("", dir.c_str());
            scr::dir_record* r = scr::alloc_dir_record();
            r->header = h;
            // last starts at the header, so a run without files ends on its own header. The loop
            // below moves it on with the files.
            r->last = h;
            append(h);
            scr::file_node* files = list_of(run.substr(colon + 1));
            int count = 0;
            while (files) {
                // next is saved before the links are cleared. append leaves n->next as it is, so a
                // node that still pointed to its old neighbour would not end the working list.
                scr::file_node* next = files->next;
                files->prev = files->next = nullptr;
                append(files);
                r->last = files;
                ++count;
                files = next;
            }
            scr::set_run_count(count, h);
            // The totals have to agree with the chain, because removals count them down: "D:\P:A
            // B" and "D:\Q:C" give 3 files and 2 directories. Headers are not counted as files.
            s.files += count;
            ++s.directories;
            r->prev = s.dir_tail;
            if (s.dir_tail)
                s.dir_tail->next = r;
            else
                s.dir_head = r;
            s.dir_tail = r;
        }
        // From here list and the state share one chain. A test that changes the head of the chain
        // has to bring list up to date before TearDown frees it.
        list = s.head;
    }
    void append(scr::file_node* n) {
        scr::FileListState& s = scr::file_list_state();
        n->prev = s.tail;
        if (s.tail)
            s.tail->next = n;
        else
            s.head = n;
        s.tail = n;
    }
    // The working list as "[DIR] A B [DIR] C".
    std::string runs() {
        std::string out;
        for (const scr::file_node* n = scr::file_list_state().head; n; n = n->next) {
            if (!out.empty()) out += ' ';
            // A header is told from a file by its directory text, not by its empty name.
            out += n->dir_text ? "[" + std::string(n->dir_text.get()) + "]" : std::string(n->name);
        }
        return out;
    }
    // Ends a test that still has a working list. The records are freed here, the nodes pass to
    // list for TearDown, and the chain pointers of the state are cleared so that they do not refer
    // to freed nodes. It takes the head from the state, so it is right after a relink too.
    void free_records() {
        scr::FileListState& s = scr::file_list_state();
        while (s.dir_head) {
            scr::dir_record* next = s.dir_head->next;
            scr::free_dir_record(s.dir_head);
            s.dir_head = next;
        }
        s.dir_tail = nullptr;
        list = s.head;
        s.head = s.tail = nullptr;
    }
    TempDir tmp;
    std::string saved_;
    scr::file_node* list = nullptr;
};

TEST_F(FileList, ReadDirListKinds) {
    // L2.DBF is a directory whose name fits *.DBF, and the pipe below has a fitting name as well.
    // Neither is a regular file, so reading files gives 2, in name order although B.DBF was
    // written first.
    files({"P/B.DBF", "P/A.DBF", "P/NOTE.TXT", "P/L1/X.DBF", "P/L2.DBF/Y.DBF", "P/M3/Z"});
    ::mkfifo((tmp / "d/P/PIPE.DBF").c_str(), 0644);
    scr::file_node* tail = nullptr;
    std::string path = "D:\\P\\*.DBF";
    EXPECT_EQ(scr::read_dir_list(&list, &tail, path, scr::LIST_FILES), 2);
    EXPECT_EQ(names(list), "A.DBF B.DBF");
    EXPECT_STREQ(tail->name, "B.DBF");
    // Success cuts the path back to its directory part, backslash included, so that a name from
    // the list can be put right behind it.
    EXPECT_EQ(path, "D:\\P\\");
    scr::free_file_list(&list);

    // *.* takes names without a dot too, such as L1 and M3. The files of P are left out this time,
    // since directories are asked for.
    path = "D:\\P\\*.*";
    EXPECT_EQ(scr::read_dir_list(&list, &tail, path, scr::LIST_DIRECTORIES), 3);
    EXPECT_EQ(names(list), "L1 L2.DBF M3");
    scr::free_file_list(&list);

    // The path as a whole names one directory; a bare drive its root, untouched.
    path = "D:\\P";
    EXPECT_EQ(scr::read_dir_list(&list, &tail, path, scr::LIST_DIRECTORIES), 1);
    EXPECT_EQ(names(list), "P");
    EXPECT_EQ(path, "D:\\");
    scr::free_file_list(&list);
    path = "D:";
    EXPECT_EQ(scr::read_dir_list(&list, &tail, path, scr::LIST_DIRECTORIES), 1);
    // A root has no name of its own, so its single node carries an empty one.
    EXPECT_STREQ(list->name, "");
    EXPECT_EQ(list->next, nullptr);
    EXPECT_EQ(path, "D:");
    scr::free_file_list(&list);

    // Nothing found: -1, head, tail and path untouched.
    scr::file_node* marker = reinterpret_cast<scr::file_node*>(&path);
    // marker is no node and is not followed. It is a value that can be recognised afterwards, to
    // show that a failed read wrote neither head nor tail.
    scr::file_node* head = marker;
    tail = marker;
    path = "D:\\P\\*.SLV";
    EXPECT_EQ(scr::read_dir_list(&head, &tail, path, scr::LIST_FILES), -1);
    EXPECT_EQ(head, marker);
    EXPECT_EQ(tail, marker);
    EXPECT_EQ(path, "D:\\P\\*.SLV");
    // L1 holds the file X.DBF and no directory, which counts as nothing found.
    path = "D:\\P\\L1\\*.*";
    EXPECT_EQ(scr::read_dir_list(&head, &tail, path, scr::LIST_DIRECTORIES), -1);
}

TEST_F(FileList, FindDirEntryWalksASearch) {
    files({"P/L1/X", "P/L2/Y", "P/LX.DBF"});
    // A call with a path begins a search and a call with null goes on with it. The position is
    // kept in the buffer, so the same one has to be passed until the search ends.
    scr::find_buffer buffer;
    std::string path = "D:\\P\\L*";
    std::string seen;
    for (const char* name = scr::find_dir_entry(&path, scr::LIST_DIRECTORIES, buffer); name;
         name = scr::find_dir_entry(nullptr, scr::LIST_DIRECTORIES, buffer))
        seen += std::string(name) + " ";
    // LX.DBF fits L* but is a file, so it is passed over without ending the search.
    EXPECT_EQ(seen, "L1 L2 ");
    EXPECT_EQ(path, "D:\\P\\");
    path = "D:";
    // The root comes back as one blank here, where read_dir_list gives its node an empty name. The
    // caller thus gets a result that differs from null, and the next call ends the search.
    EXPECT_STREQ(scr::find_dir_entry(&path, scr::LIST_DIRECTORIES, buffer), " ");
    EXPECT_EQ(scr::find_dir_entry(nullptr, scr::LIST_DIRECTORIES, buffer), nullptr);
    path = "D:\\P\\Q*";
    EXPECT_EQ(scr::find_dir_entry(&path, scr::LIST_FILES, buffer), nullptr);
    EXPECT_EQ(path, "D:\\P\\Q*");
}

TEST_F(FileList, SortAndMerge) {
    // The expected order is that of the character codes: the dot (46) is below the digits (48 to
    // 57), so A.B comes before A1.SLV, and A1.SLW before A10.SLV.
    list = list_of("B.DBF A10.SLV Z A1.SLV A.B C D E F A1.SLW");
    scr::file_node* tail = scr::sort_file_run(&list);
    EXPECT_EQ(names(list), "A.B A1.SLV A1.SLW A10.SLV B.DBF C D E F Z");
    EXPECT_STREQ(tail->name, "Z");
    scr::free_file_list(&list);

    // A listed, selected X.DBF wins over a new one, which is freed and counted.
    list = list_of("X.DBF");
    scr::set_flag_bit(&list->flags, scr::FLAG_SELECTED);
    // Kept to show by address that the surviving X.DBF is the listed node. The name alone could
    // not tell it from the new one.
    scr::file_node* listed = list;
    scr::file_node* fresh = list_of("X.DBF Y.DBF");
    int dropped = -1;
    tail = scr::merge_file_runs_counted(&list, &fresh, &dropped);
    EXPECT_EQ(names(list), "X.DBF Y.DBF");
    EXPECT_EQ(list, listed);
    EXPECT_TRUE(scr::test_flag_bit(list->flags, scr::FLAG_SELECTED));
    EXPECT_STREQ(tail->name, "Y.DBF");
    // The nodes of the second run were moved into the first or freed, so the second pointer is
    // cleared and one call on list frees what is left.
    EXPECT_EQ(fresh, nullptr);
    EXPECT_EQ(dropped, 1);
    scr::free_file_list(&list);

    // The rows interleave two runs, merge equal ones, and put one wholly before or after the
    // other. dropped is not cleared between them: the 2 of the second row must become 0 in the
    // third, so the merge has to set the count and not add to it.
    struct Case {
        const char* a;
        const char* b;
        const char* merged;
        int dropped;
    } cases[] = {
        {"B D", "A C E", "A B C D E", 0},
        {"A B", "A B", "A B", 2},
        {"C", "A B", "A B C", 0},
        {"A B", "C", "A B C", 0},
    };
    for (const auto& c : cases) {
        scr::file_node* a = list_of(c.a);
        scr::file_node* b = list_of(c.b);
        tail = scr::merge_file_runs_counted(&a, &b, &dropped);
        EXPECT_EQ(names(a), c.merged);
        EXPECT_EQ(tail->next, nullptr);
        EXPECT_EQ(dropped, c.dropped);
        scr::free_file_list(&a);
    }
    // An empty A takes B.
    scr::file_node* a = nullptr;
    scr::file_node* b = list_of("A B");
    scr::merge_file_runs(&a, &b);
    EXPECT_EQ(names(a), "A B");
    scr::free_file_list(&a);
}

TEST_F(FileList, RunCountsAndFreeing) {
    list = node("", "D:\\P");
    scr::set_flag_bit(&list->flags, scr::FLAG_SELECTED);
    scr::set_run_count(3, list);
    // The run count shares a word with the flag bits: the selected bit 0x8000 and a count of 3
    // give 0x8003. Setting a count has to leave the flags standing.
    EXPECT_EQ(list->flags, 0x8003);
    // Zero and negative counts are ignored, so the 3 stored before stays.
    scr::set_run_count(0, list);
    scr::set_run_count(-5, list);
    EXPECT_EQ(scr::get_run_count(list), 3);
    list->next = list_of("A B C");
    list->next->prev = list;
    // The count has 13 bits, and their full value 0x1FFF (8191) means "too large to store".
    // get_run_count then walks the run, which gives 3 here whatever number was set. 8191 itself is
    // therefore walked already.
    for (int big : {8191, 8192, 70000}) {
        scr::set_run_count(big, list);
        EXPECT_EQ(list->flags & 0x1FFF, 0x1FFF);
        EXPECT_EQ(scr::get_run_count(list), 3);  // walked
    }
    scr::set_run_count(8190, list);
    // 8190 is the largest count kept as a number. It is returned as stored, although three files
    // follow the header.
    EXPECT_EQ(scr::get_run_count(list), 8190);
    // The header counts as a node too: one header and three files make 4.
    EXPECT_EQ(scr::free_file_list(&list), 4);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(scr::free_file_list(&list), 0);

    char out[32];
    EXPECT_STREQ(scr::join_path(out, "D:\\P", "\\A.DBF"), "D:\\P\\A.DBF");
    EXPECT_EQ(scr::join_path(out, nullptr, "x"), nullptr);
}

TEST_F(FileList, ADirectoryOfManyFilesIsCounted) {
    // 8200 files are just more than the count field can hold, so the right number has to come from
    // walking a real run and not from the header.
    for (int i = 0; i < 8200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.DBF", i);
        testutil::write_file(tmp / ("d/BIG/" + std::string(name)), "");
    }
    scr::file_node* tail = nullptr;
    std::string path = "D:\\BIG\\*.DBF";
    ASSERT_EQ(scr::read_dir_list(&list, &tail, path, scr::LIST_FILES), 8200);
    scr::sort_file_run(&list);
    scr::file_node* header = node("", "D:\\BIG");
    header->next = list;
    list->prev = header;
    // list has to begin at the header now, or TearDown would free the files and leave the header
    // behind.
    list = header;
    scr::set_run_count(8200, header);
    EXPECT_EQ(header->flags & 0x1FFF, 0x1FFF);
    EXPECT_EQ(scr::get_run_count(header), 8200);
}

TEST_F(FileList, SelectionAgainstTheMaximum) {
    // The script holds one key, for the single message expected, which waits for an answer.
    kit::kit_test_start("Esc");
    list = list_of("A B");
    scr::file_list_state().head = list;
    scr::file_list_state().max_selected = 1;
    EXPECT_EQ(scr::any_selected(), 0);
    EXPECT_EQ(scr::set_selection(list, scr::ACTION_SELECT), 1);
    // 1 means the mark was changed, 2 that it already stood as asked, 0 that it was refused.
    // Selecting A again at the maximum gives 2 without a message, because it adds nothing to the
    // count.
    EXPECT_EQ(scr::set_selection(list, scr::ACTION_SELECT), 2);
    EXPECT_EQ(kit::kit_test_log(), "");  // no message so far
    EXPECT_EQ(scr::set_selection(list->next, scr::ACTION_SELECT), 0);
    EXPECT_FALSE(scr::test_flag_bit(list->next->flags, scr::FLAG_SELECTED));
    snapshot::Log l = snapshot::parse(kit::kit_test_log());
    ASSERT_EQ(l.screens.size(), 1u);
    EXPECT_EQ(l.screens[0].at(24, 1, 24), "Too many files selected!");
    EXPECT_EQ(scr::any_selected(), 1);
    EXPECT_EQ(scr::set_selection(list, scr::ACTION_DESELECT), 1);
    EXPECT_EQ(scr::set_selection(list, scr::ACTION_DESELECT), 2);
    EXPECT_EQ(scr::file_list_state().selected, 0);
    // Deselecting A brought the count back to 0, so B now fits under the maximum of 1.
    EXPECT_EQ(scr::set_selection(list->next, scr::ACTION_SELECT), 1);
    // The nodes belong to list and go in TearDown; the state must not keep a pointer to them.
    scr::file_list_state().head = nullptr;
}

TEST_F(FileList, DirectoryRecordsSortFindAndRelink) {
    working({"D:\\Q:A", "D:\\P:B C", "D:\\R:D", "D:\\P2:E"});
    scr::FileListState& s = scr::file_list_state();
    scr::dir_record* r = scr::find_directory_record("D:\\R", s.dir_head, s.dir_tail);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->header->dir_text.get(), "D:\\R");
    // The third argument is the last record searched. The records stand in the order Q, P, R, P2,
    // so a search that ends at the second does not reach D:\R.
    EXPECT_EQ(scr::find_directory_record("D:\\R", s.dir_head, s.dir_head->next), nullptr);
    // Directory texts are compared with case, so a caller has to pass them in the form in which
    // they were stored.
    EXPECT_EQ(scr::find_directory_record("d:\\r", s.dir_head, s.dir_tail), nullptr);
    scr::dir_record* p = s.dir_head->next;
    EXPECT_STREQ(scr::find_file_in_run(p, "C")->name, "C");
    EXPECT_EQ(scr::find_file_in_run(p, "D"), nullptr);  // the next run's

    // The sort returns the new last record, which has to be stored in dir_tail. It works on the
    // records; the file nodes follow when relink_runs_by_records chains the runs in record order,
    // so that call comes after it.
    s.dir_tail = scr::sort_directory_records(&s.dir_head);
    std::string order;
    for (scr::dir_record* d = s.dir_head; d; d = d->next) order += std::string(d->header->dir_text.get()) + " ";
    EXPECT_EQ(order, "D:\\P D:\\P2 D:\\Q D:\\R ");
    scr::relink_runs_by_records();
    EXPECT_EQ(runs(), "[D:\\P] B C [D:\\P2] E [D:\\Q] A [D:\\R] D");
    names(s.head);  // checks the back links
    EXPECT_STREQ(s.tail->name, "D");
    free_records();
}

TEST_F(FileList, RemoveListedFile) {
    working({"D:\\P:A B", "D:\\Q:C"});
    scr::FileListState& s = scr::file_list_state();
    scr::file_node* p_header = s.head;
    scr::file_node* c = s.tail;
    scr::file_node* q_header = c->prev;
    // The total and the flag are set by hand and have to agree, since removing a selected file
    // takes one off the total.
    s.selected = 1;
    scr::set_flag_bit(&p_header->next->flags, scr::FLAG_SELECTED);
    scr::set_flag_bit(&p_header->next->flags, scr::FLAG_OFFERED);

    // A header or nothing is no listed file.
    scr::file_node* head = nullptr;
    EXPECT_EQ(scr::remove_listed_file(&head, q_header), 0);
    EXPECT_EQ(scr::remove_listed_file(&head, nullptr), 0);
    EXPECT_EQ(runs(), "[D:\\P] A B [D:\\Q] C");

    // A selected, handed-out file: the counts drop, the mark is set.
    EXPECT_EQ(scr::remove_listed_file(&head, p_header->next), 1);
    // The current head of the list comes back through the first argument, so that a caller with a
    // pointer of its own can follow. Once the last file is gone it is null.
    EXPECT_EQ(head, p_header);
    EXPECT_EQ(runs(), "[D:\\P] B [D:\\Q] C");
    EXPECT_EQ(scr::get_run_count(p_header), 1);
    EXPECT_EQ(s.selected, 0);
    EXPECT_TRUE(s.removed_offered);
    EXPECT_EQ(s.files, 2);

    // The top node at the tail: the top becomes the list's head, never null.
    s.top = c;
    EXPECT_EQ(scr::remove_listed_file(&head, c), 1);
    // C was the single file of D:\Q, so its header and its directory record went with it, and the
    // directory count fell from 2 to 1.
    EXPECT_EQ(runs(), "[D:\\P] B");
    EXPECT_EQ(s.top, s.head);
    EXPECT_EQ(s.directories, 1);
    EXPECT_EQ(s.dir_head, s.dir_tail);
    EXPECT_EQ(scr::get_run_count(p_header), 1);

    // The last file: the list is empty.
    EXPECT_EQ(scr::remove_listed_file(&head, p_header->next), 1);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(s.top, nullptr);
    EXPECT_EQ(s.dir_head, nullptr);
    EXPECT_EQ(s.files, 0);
    EXPECT_EQ(s.directories, 0);
    // list still holds the header that working put there, and the removals have left nothing for
    // TearDown to free.
    list = nullptr;
}

TEST_F(FileList, RemovalMovesTheTopNode) {
    working({"D:\\P:A", "D:\\Q:B C"});
    scr::FileListState& s = scr::file_list_state();
    // The chain is [D:\P] A [D:\Q] B C, so two steps from the head lead to the second header.
    scr::file_node* q_header = s.head->next->next;
    // The whole first directory goes while its header is the top node.
    s.top = s.head;
    // The second argument is the record of the file's run. A is the only file of its run, so
    // header and record go too, and the top moves past both to the next header.
    scr::remove_file_node(s.head->next, s.dir_head);
    EXPECT_EQ(s.top, q_header);
    EXPECT_EQ(runs(), "[D:\\Q] B C");
    // The top file goes: the node after it.
    s.top = q_header->next;
    // dir_head is now the record of D:\Q, because that of D:\P went with its last file.
    scr::remove_file_node(q_header->next, s.dir_head);
    EXPECT_EQ(s.top, s.tail);
    free_records();
}

// Disk errors in the middle of a directory read, with the operator's answers.
class FileListDiskErrors : public FileList {
protected:
    void inject(const char* setting, const char* keys) {
        dos::DiskErrorInjection in;
        std::string message;
        // A failed ASSERT leaves inject but not the test that called it; the checks after the call
        // still run.
        ASSERT_TRUE(dos::parse_disk_error_injection(setting, in, message)) << message;
        dos::inject_disk_errors(in);
        // Starts a new key script and log, so that prompts() counts the screens of the current
        // case.
        kit::kit_test_start(keys);
        files({"P/A.DBF", "P/B.DBF", "P/C.DBF"});
    }
    // The path is taken by value because a successful read cuts it back, and the next read needs
    // the whole pattern.
    int read(std::string path = "D:\\P\\*.DBF") {
        scr::file_node* tail = nullptr;
        return scr::read_dir_list(&list, &tail, path, scr::LIST_FILES);
    }
    // The log holds a screen for each wait for a key. Reading a directory waits only at a disk
    // error prompt, so the screens are the prompts.
    size_t prompts() { return snapshot::parse(kit::kit_test_log()).screens.size(); }
};

TEST_F(FileListDiskErrors, Answers) {
    // The rows with 5 and 4 failures mark the limit of the silent retries: four pass without a
    // question, and the fifth failure brings the prompt. Ignoring differs by position: on the
    // first read it leaves nothing (-1), on a later one it keeps the two files already read.
    struct Case {
        const char* setting;
        const char* keys;
        int result;
        const char* names;
        size_t prompts;
    } cases[] = {
        {"D,2,7,1", "\"r\"", 3, "A.DBF B.DBF C.DBF", 1},   // retry, the next read succeeds
        {"D,2,7,1", "\"a\"", -1, "", 1},                   // abort: nothing found
        {"D,2,7,1", "\"i\"", -1, "", 1},                   // ignore the failed first read
        {"D,11,1,5", "\"R\"", 3, "A.DBF B.DBF C.DBF", 1},  // four silent retries first
        {"D,11,1,4", "", 3, "A.DBF B.DBF C.DBF", 0},       // four silent retries suffice
        {"D,2,7,1,IAR,2", "\"i\"", 2, "A.DBF B.DBF", 1},   // a find next: what was read
        {"D,2,7,1,IAR,2", "\"r\"", 3, "A.DBF B.DBF C.DBF", 1},
        {"D,2,7,1,IAR,2", "\"A\"", -1, "", 1},             // nodes read so far freed
        {"D,6,6,5,IAR,1", "", 3, "A.DBF B.DBF C.DBF", 0},  // find next: silent ignores
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        scr::reset_library();
        inject(c.setting, c.keys);
        EXPECT_EQ(read(), c.result);
        EXPECT_EQ(names(list), c.names);
        EXPECT_EQ(prompts(), c.prompts);
        EXPECT_EQ(dos::get_crit_vector(), nullptr);  // put back
        scr::free_file_list(&list);
    }
}

TEST_F(FileListDiskErrors, AbortOfTheProgramLeaksNothing) {
    for (const char* setting : {"D,2,4,1", "D,2,5,1,IAR,1", "D,2,7,1,-"}) {
        SCOPED_TRACE(setting);
        inject(setting, "");
        // Starts at 0, so a read that returns without ending the program fails the check for 255.
        int code = 0;
        try {
            read();
        } catch (const qpt::ProgramExit& e) {
            code = e.code;
        }
        EXPECT_EQ(code, 255);
        // The exception leaves read_dir_list before list is set. Nodes read by then cannot be
        // reached from here, so the read has to free them itself on the way out.
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(dos::get_crit_vector(), nullptr);
    }
}

TEST_F(FileListDiskErrors, FindDirEntryAbort) {
    inject("D,2,7,1", "\"a\"");
    scr::find_buffer buffer;
    std::string path = "D:\\P\\*.DBF";
    EXPECT_EQ(scr::find_dir_entry(&path, scr::LIST_FILES, buffer), nullptr);
    // An abort counts as nothing found and leaves the path whole, which lets the second search
    // below use it again.
    EXPECT_EQ(path, "D:\\P\\*.DBF");
    EXPECT_EQ(dos::get_crit_vector(), nullptr);
    // The next search's find next runs without the handler: no injection.
    inject("D,2,7,*,IAR,1", "");
    EXPECT_STREQ(scr::find_dir_entry(&path, scr::LIST_FILES, buffer), "A.DBF");
    EXPECT_STREQ(scr::find_dir_entry(nullptr, scr::LIST_FILES, buffer), "B.DBF");
}

TEST_F(FileList, OutOfMemoryKeepsWhatWasRead) {
    files({"P/A.DBF", "P/B.DBF", "P/C.DBF"});
    // Two allocations succeed and the third fails, so A.DBF and B.DBF get nodes and C.DBF does
    // not.
    scr::test_fail_allocations_after(2);
    scr::file_node* tail = nullptr;
    std::string path = "D:\\P\\*.DBF";
    // Out of memory (-2) hands over the partial list, unlike -1, which leaves head and tail alone.
    // The path keeps its pattern in both cases.
    EXPECT_EQ(scr::read_dir_list(&list, &tail, path, scr::LIST_FILES), -2);
    EXPECT_EQ(names(list), "A.DBF B.DBF");
    EXPECT_EQ(path, "D:\\P\\*.DBF");
    // Starts as something other than null, so that the check below shows the failed call clearing
    // it.
    scr::file_node* n = reinterpret_cast<scr::file_node*>(&path);
    EXPECT_EQ(scr::alloc_file_node(&n), -2);
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(scr::alloc_dir_record(), nullptr);
    // Takes the limit off again, so that it does not outlast this test.
    scr::test_fail_allocations_after(-1);
}

}  // namespace
