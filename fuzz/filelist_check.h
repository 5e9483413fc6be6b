// The shape every file list the selector hands back keeps, for the fuzz
// targets that get one: links both ways; runs that each start with a node
// carrying the directory's path and the run mark (no other node carries the
// mark) and the run's count; every file a regular file under its drive's
// root. A target checks what its road adds through each(dir, node,
// starts_run). The list is freed and must free whole.
#pragma once

#include <sys/stat.h>

#include <string>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "screenlib/filelist.h"

namespace qfuzz {

inline bool regular_under_root(const std::string& dos_path) {
    std::string host;
    struct stat st;
    return dos::resolve(dos_path, host) && host_under(host, dos::drive_root(dos_path[0] - 'A')) &&
           ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The number of files the list held.
template <class Each>
int check_file_list(scr::file_node*& list, Each&& each) {
    int nodes = 0, run = 0;
    const scr::file_node* header = nullptr;
    std::string dir;
    auto close_run = [&] {
        if (header && scr::get_run_count(header) != run) property_failed("a run's count is wrong");
    };
    for (scr::file_node *n = list, *prev = nullptr; n; prev = n, n = n->next) {
        if (n->prev != prev) property_failed("a broken back link");
        const bool starts_run = n->dir_text != nullptr;
        if (starts_run) {
            close_run();
            header = n;
            run = 0;
            dir = n->dir_text.get();
            if (!scr::test_flag_bit(n->flags, scr::FLAG_DIR_START)) property_failed("a run without its mark");
        } else if (!header) {
            property_failed("the list does not start with a directory");
        } else if (scr::test_flag_bit(n->flags, scr::FLAG_DIR_START)) {
            property_failed("a run mark without a directory");
        }
        if (!regular_under_root(dir + "\\" + n->name)) property_failed("a listed file is no file under its root");
        each(dir, *n, starts_run);
        ++run;
        ++nodes;
    }
    close_run();
    if (scr::free_file_list(&list) != nodes || list) property_failed("the list did not free whole");
    return nodes;
}

}  // namespace qfuzz
