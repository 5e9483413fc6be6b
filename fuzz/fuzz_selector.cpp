// The interactive file selector driven with fuzzed keys over a tree made
// from the input: files of both cases, names that are not 8.3, a FIFO and a
// directory named like drawings, dangling links and links that lead out of
// the drive. Whatever the operator does, a list handed back with F10 or Esc
// holds only selected files, no more than the maximum, each of the default
// extension, each a regular file under the drive's root, in runs sorted by
// directory path and by name without repeats, with their counts; and it
// frees whole. A run may pause with 25 after a load and go on.
//
// Input: the tree (a byte a directory, two bytes of file choices), the
// arguments, whether to start from a listed directory, then one key a byte.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "fuzz/filelist_check.h"
#include "fuzz/support.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "screenlib/filelist.h"
#include "screenlib/selector.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"

namespace {

namespace fs = std::filesystem;

// Directories of drive D, each present or not ("" is the root).
const char* const kDirs[] = {"", "P1", "p2", "Mixed", "P1/SUB", "LONGDIRNAME", "A.B"};

// What each entry of a directory may be.
enum Kind { file, fifo, directory, dangling, outside, inside };
struct Entry {
    const char* name;
    Kind kind;
};
const Entry kEntries[] = {
    {"A.DBF", file},     {"b.dbf", file},         {"C.Dbf", file},           {"D.SLV", file},
    {"E", file},         {"long-name.dbf", file}, {"TOOLONGNAME.DBF", file}, {"F.DBF", fifo},
    {"G.DBF", dangling}, {"H.DBF", outside},      {"I.DBF", inside},         {"J.DBF", directory},
    {"K.DBF", file},     {"k.dbf", file},         {"OUT", outside},          {"Z.SLV", file},
};

std::string root_of_c() {
    static const std::string root = dos::drive_root(2);  // the shipped drive C, as the workspace set it up
    return root;
}

// Makes the tree under the workspace's "t" afresh; the outside files in "out".
void make_tree(qfuzz::Choices& c, const std::string& ws) {
    std::error_code ignored;
    fs::remove_all(ws + "/t", ignored);
    fs::create_directories(ws + "/out/DIR");
    qfuzz::write_file(ws + "/out/O.DBF", "outside");
    for (const char* dir : kDirs) {
        const bool present = dir[0] == '\0' || c.below(4) != 0;
        if (!present) continue;
        const std::string host = ws + "/t/" + dir;
        fs::create_directories(host, ignored);
        unsigned files = c.byte();
        files |= c.byte() << 8;
        for (size_t k = 0; k < std::size(kEntries); ++k) {
            if (!(files >> k & 1)) continue;
            const std::string at = host + "/" + kEntries[k].name;
            switch (kEntries[k].kind) {
            case file: qfuzz::write_file(at, "x"); break;
            case fifo: ::mkfifo(at.c_str(), 0644); break;
            case directory: fs::create_directories(at, ignored); break;
            case dangling: ::symlink("NOWHERE.DBF", at.c_str()); break;
            case outside:
                ::symlink((ws + (kEntries[k].name[0] == 'O' ? "/out/DIR" : "/out/O.DBF")).c_str(), at.c_str());
                break;
            case inside: ::symlink("A.DBF", at.c_str()); break;
            }
        }
    }
}

const char* const kKeys[] = {
    "Up",
    "Down",
    "Down",
    "Left",
    "Right",
    "Right",
    "Tab",
    "ShiftTab",
    "Enter",
    "Enter",
    "Enter",
    "CtrlEnter",
    "PgUp",
    "PgDn",
    "PgDn",
    "Home",
    "End",
    "F1",
    "F2",
    "F2",
    "F5",
    "F6",
    "F10",
    "F10",
    "F10",
    "Esc",
    "\"Y\"",
    "\"N\"",
    "Backspace",
    "Del",
    "AltH",
    "AltK",
    "\"D\"",
    "\"D\"",
    "\"R\"",
    "\"S\"",
    "\"S\"",
    "\"D:\\P1\"",
    "\"D:\\p2\"",
    "\"D:\\*\"",
    "\"D:\\P*\"",
    "\"D:\\\"",
    "\"D:\"",
    "\"D:\\MIXED\"",
    "\"D:\\LONGDIRNAME\"",
    "\"D:\\P1\\SUB\"",
    "\"..\"",
    "\"D:\\A.B\"",
    "\"C:\\\"",
    "\"D:\\OUT\"",
    "\"*.DBF\"",
    "\"*.*\"",
    "\"?.DBF\"",
    "\"A*\"",
    "\"*.SLV\"",
    "\"B.DBF\"",
    "\"K.DBF\"",
    "\"*.dbf\"",
};

// The fuzzed keys, then enough Esc (and Y to the questions) to leave.
std::string key_script(qfuzz::Choices& c) {
    std::string s;
    for (int n = 0; n < 80 && !c.done(); ++n) s += std::string(kKeys[c.below(std::size(kKeys))]) + " ";
    for (int n = 0; n < 40; ++n) s += "Esc \"Y\" ";
    return s;
}

// The list handed back with F10 or Esc: besides the shape of every list,
// runs sorted by directory and names within a run, each directory once and
// each name once, only selected files of the default extension, at most the
// maximum.
void check_result(scr::file_node*& list, const std::string& default_pattern, int max_selected) {
    std::string last_dir, last_name;
    bool first = true;
    const int nodes =
        qfuzz::check_file_list(list, [&](const std::string& dir, const scr::file_node& n, bool starts_run) {
            if (starts_run) {
                if (!first && !(last_dir < dir)) qfuzz::property_failed("runs not sorted by directory, or one twice");
                last_dir = dir;
                last_name.clear();
            }
            const std::string name = n.name;
            if (!starts_run && !(last_name < name)) qfuzz::property_failed("a run not sorted by name, or a name twice");
            last_name = name;
            first = false;
            if (!scr::test_flag_bit(n.flags, scr::FLAG_SELECTED))
                qfuzz::property_failed("a file handed back unselected");
            if (!scr::extension_matches(n.name, default_pattern)) qfuzz::property_failed("a file of another extension");
        });
    if (max_selected >= 0 && nodes > max_selected) qfuzz::property_failed("more files than the maximum");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    const std::string& ws = qfuzz::workspace();
    const std::string c_root = root_of_c();
    qfuzz::Choices c(data, size);
    make_tree(c, ws);

    const char* const extensions[] = {"DBF", "DBF", "SLV", "", nullptr, "dbf"};
    const char* const paths[] = {"D:\\", ".", "D:\\P1\\", "", "D:\\P*", "D:\\MIXED"};
    const char* const titles[] = {"Select files to be plotted", nullptr, "",
                                  "A title wider than the list page's border, "
                                  "which is cut to seventy-eight characters there"};
    const int maxima[] = {-1, -1, 0, 1, 2, 5};
    const char* ext = extensions[c.below(std::size(extensions))];
    const char* path = paths[c.below(std::size(paths))];
    const char* title = titles[c.below(std::size(titles))];
    const int name_first = c.in(-1, 9), name_count = c.in(-1, 9), ext_first = c.in(-1, 4), ext_count = c.in(-1, 4);
    const int max_selected = maxima[c.below(std::size(maxima))];
    const int flags = static_cast<int>(c.below(4));
    const unsigned start = c.below(3);  // 1: start from D:\P1's files, 2: from the root's, all selected
    const std::string keys = key_script(c);

    dos::init_drives("C=" + c_root + ";D=" + ws + "/t", ws + "/t");
    scr::reset_library();
    kit::kit_test_start(keys);
    scr::file_node* list = nullptr;
    int result = 0;
    const int code = qfuzz::run_guarded([&] {
        scr::scr_lib_init("C:\\QPT2");
        if (start) {
            scr::get_pf_lst(&list, start == 1 ? "D:\\P1" : "D:\\", "*.*");
            for (scr::file_node* n = list; n; n = n->next) scr::set_flag_bit(&n->flags, scr::FLAG_SELECTED);
        }
        // Each 25 comes after a load, which takes keys: the script ends the loop.
        do {
            result = scr::scr_get_pf_lst(&list, path, ext, title, name_first, name_count, ext_first, ext_count,
                                         max_selected, flags);
        } while (result == scr::RESULT_LOADED);
    });
    if (code == -1000) {
        if (result != kit::KEY_F10 && result != kit::KEY_ESC) qfuzz::property_failed("the selector ended otherwise");
        std::string pattern = ext && *ext ? std::string("*.") + ext : std::string();
        for (char& ch : pattern) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        check_result(list, pattern, max_selected);
    } else {
        if (code == kit::KIT_EXIT_SCRIPT_END) qfuzz::property_failed("the keys ran out: Esc and Y did not leave");
        qfuzz::property_failed("the selector ended the program");
    }
    scr::scr_lib_exit();
    scr::reset_library();
    kit::kit_end();
    return 0;
}
