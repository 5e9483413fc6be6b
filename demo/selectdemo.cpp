// The file selector as its callers use it, for tests: sets the library up,
// calls get_pf_lst or scr_get_pf_lst, prints the result and the list on
// standard output once the screen is given back, and ends with exit code 0
// (fatal messages and disk errors end it with their own codes).
//
//   selectdemo [--fail-alloc N] savlint            as the checker: get_pf_lst, then the pick
//   selectdemo [--fail-alloc N] plotq              as the print queue
//   selectdemo [--fail-alloc N] get PATH PATTERN
//   selectdemo [--fail-alloc N] pick PATH EXT TITLE NAME_FIRST NAME_COUNT EXT_FIRST EXT_COUNT MAX FLAGS [NAME...]
//
// An argument "-" stands for a null text. On result 25 (flag 1) the working
// list is printed, the NAMEs are taken out with remove_listed_file and the
// selector is called again. --fail-alloc makes node and directory-record
// allocations fail after N; --start PATH PATTERN passes the files that
// get_pf_lst lists, all of them selected, as the starting list of a pick.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "dos/drives.h"
#include "kit/kit.h"
#include "screenlib/filelist.h"
#include "screenlib/selector.h"
#include "screenlib/setup.h"

namespace {

// What is printed, kept until the screen is given back: on a terminal the
// screen's own bytes would hide it.
std::string& output() {
    static std::string text;
    return text;
}

[[gnu::format(printf, 1, 2)]] void print(const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        std::string line(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(line.data(), line.size(), format, again);
        line.pop_back();
        output() += line;
    }
    va_end(again);
}

void flush_output() {
    std::fputs(output().c_str(), stdout);
    output().clear();
    std::fflush(stdout);
}

void print_list(const char* what, const scr::file_node* head) {
    print("%s\n", what);
    for (const scr::file_node* n = head; n; n = n->next)
        print("%s|%s|%04X\n", n->dir_text ? n->dir_text.get() : "", n->name, n->flags);
}

const char* text_arg(const char* arg) { return std::strcmp(arg, "-") == 0 ? nullptr : arg; }

int usage() {
    std::fprintf(stderr,
                 "usage: selectdemo [--fail-alloc N] [--start PATH PATTERN] savlint|plotq|get PATH PATTERN|"
                 "pick PATH EXT TITLE NF NC EF EC MAX FLAGS [NAME...]\n");
    return 2;
}

int run(int argc, char** argv) {
    int i = 1;
    long fail_after = -1;
    const char* start_path = nullptr;
    const char* start_pattern = nullptr;
    for (;;) {
        if (i + 1 < argc && std::strcmp(argv[i], "--fail-alloc") == 0) {
            fail_after = std::strtol(argv[i + 1], nullptr, 10);
            i += 2;
        } else if (i + 2 < argc && std::strcmp(argv[i], "--start") == 0) {
            start_path = argv[i + 1];
            start_pattern = argv[i + 2];
            i += 3;
        } else {
            break;
        }
    }
    if (i >= argc) return usage();
    std::string mode = argv[i++];
    std::vector<char*> rest(argv + i, argv + argc);
    if ((mode == "get" && rest.size() != 2) || (mode == "pick" && rest.size() < 9)) return usage();
    if (mode != "get" && mode != "pick" && mode != "savlint" && mode != "plotq") return usage();

    kit::kit_start();
    scr::scr_lib_init("C:\\QPT2");
    scr::file_node* list = nullptr;
    if (start_path) {
        print("start %d\n", scr::get_pf_lst(&list, start_path, start_pattern));
        for (scr::file_node* n = list; n; n = n->next) scr::set_flag_bit(&n->flags, scr::FLAG_SELECTED);
    }
    scr::test_fail_allocations_after(fail_after);
    int r;
    if (mode == "get") {
        r = scr::get_pf_lst(&list, text_arg(rest[0]), text_arg(rest[1]));
    } else if (mode == "savlint") {
        r = scr::get_pf_lst(&list, ".", "*.slv");
        print("get_pf_lst %d\n", r);
        print_list("listed", list);
        if (r >= 0) r = scr::scr_get_pf_lst(&list, ".", "slv", "Global Save/Load/Verify", 0, 8, 0, 3, 1, 0);
    } else if (mode == "plotq") {
        std::string cwd = dos::get_cwd();
        r = scr::scr_get_pf_lst(&list, cwd.c_str(), "DBF", "Select files to be plotted", 0, 8, 0, 3, -1, 0);
    } else {
        auto num = [&](size_t k) { return std::atoi(rest[k]); };
        for (;;) {
            r = scr::scr_get_pf_lst(&list, text_arg(rest[0]), text_arg(rest[1]), text_arg(rest[2]), num(3), num(4),
                                    num(5), num(6), num(7), num(8));
            if (r != scr::RESULT_LOADED) break;
            print("result 25\n");
            print_list("working", list);
            for (size_t k = 9; k < rest.size(); ++k) {
                scr::file_node* n = list;  // a directory header too, which is no listed file
                while (n && std::strcmp(n->name, rest[k]) != 0) n = n->next;
                print("removed %s %d\n", rest[k], scr::remove_listed_file(&list, n));
            }
        }
    }
    print("result %d\n", r);
    print_list("list", list);
    scr::free_file_list(&list);
    scr::scr_lib_exit();
    kit::kit_close_files();
    kit::kit_end();
    flush_output();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const qpt::ProgramExit& e) {
        flush_output();
        return e.code;
    }
}
