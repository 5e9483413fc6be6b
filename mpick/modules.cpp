/*
 * Scans the current directory and those below it for module files, collects them in a flat list,
 * and turns list entries into a binary tree ordered by module name. The scan moves the process's
 * own current directory, so each step into a sub-directory must be undone before the next name is
 * tried. One Walk is shared by all levels of the recursion and remembers the directories entered.
 * Empty nodes serve as the tree's leaves, and readers go through walk_preorder. Unreadable
 * directories are only noted, while failed allocations or a failed return end the program.
 */
#include "mpick/modules.h"

#include <algorithm>
#include <new>
#include <set>
#include <utility>

#include "dos/drives.h"
#include "dos/files.h"
#include "mpick/messages.h"

namespace mpick {
namespace {

bool printable(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 32 && u <= 126;
}

unsigned char fold(char c) {
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// One run of MAKE_ALLMOD_LIST: the list, the pattern and the directories
// entered so far (host device and inode), so a loop of links ends.
struct Walk {
    std::FILE* log;
    AllmodList& list;
    const char* pattern;
    std::set<dos::DirIdentity> entered;
    std::vector<std::string>* unreadable;  // directories that could not be read
};

void note_unreadable(Walk& w, const std::string& dir) {
    if (w.unreadable) w.unreadable->push_back(dir);
}

// The DOS path of a directory's sub-directory.
std::string path_below(const std::string& parent, const std::string& name) {
    // A drive root already ends in a backslash, so "C:\" and "SUB" give "C:\SUB". The parent must
    // not be empty, since back() needs a character.
    return parent.back() == '\\' ? parent + name : parent + "\\" + name;
}

// Going on from anywhere else would list the wrong directory's files.
void back_to(Walk& w, const std::string& dir) {
    if (dos::change_dir(dir) != 0) {
        msg_cant_change_dir(w.log, dir);
        abort_program();
    }
}

// Changes into a sub-directory by its bare name unless it cannot be entered
// or was entered before (then back to here, the directory it lies in).
bool enter_once(Walk& w, const std::string& name, const std::string& here) {
    if (dos::change_dir(name) != 0) {
        note_unreadable(w, path_below(here, name));  // no permission to enter it
        return false;
    }
    dos::DirIdentity id;
    // insert gives false in second for a directory already in the set, which ends a loop of links.
    // On true the caller is left inside the sub-directory and must change back itself.
    if (dos::is_directory(".", &id) && w.entered.insert(id).second) return true;
    back_to(w, here);
    return false;
}

// The module files of the current directory, then its sub-directories depth
// first, both in search order, from one read of the directory.
void scan_directory(Walk& w) {
    dos::FindSearch files, subdirs;
    dos::FindEntry found;
    const std::string here = dos::get_cwd();
    if (dos::find_files_and_subdirectories(w.pattern, dos::ATTR_READONLY | dos::ATTR_ARCHIVE, files, subdirs) != 0 &&
        (files.error != 0 || subdirs.error != 0))
        note_unreadable(w, here);
    while (dos::find_next(files, found) == 0) {
        // Tested for each file found: a path of 64 characters passes and 65 ends the program, but
        // a longer path without module files is just walked through.
        if (here.size() > MAX_DIR_TEXT) {
            msg_alloc_error(w.log, "MAKE_ALLMOD_LIST");
            abort_program();
        }
        AllmodEntry entry;
        entry.directory = here;
        copy_module_file_name(w.log, entry, found);
        try {
            w.list.push_back(std::move(entry));
        } catch (const std::bad_alloc&) {
            msg_alloc_error(w.log, "GIVE_ALLMOD_CHILDREN");
            abort_program();
        }
    }
    // Each name is relative to here, so back_to must run before the next one is tried.
    while (dos::find_next(subdirs, found) == 0) {
        if (!enter_once(w, found.name, here)) continue;
        scan_directory(w);
        back_to(w, here);
    }
}

}  // namespace

// Default destruction would recurse once per level, and names inserted in sorted order make one
// long chain. Moving children into pending first lets each node die with null children, so its own
// destructor finds nothing to do.
ModuleNode::~ModuleNode() {
    std::vector<std::unique_ptr<ModuleNode>> pending;
    if (left) pending.push_back(std::move(left));
    if (right) pending.push_back(std::move(right));
    while (!pending.empty()) {
        std::unique_ptr<ModuleNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->left) pending.push_back(std::move(node->left));
        if (node->right) pending.push_back(std::move(node->right));
    }
}

std::string module_name_of(std::string_view file_name) {
    std::string_view name = file_name.substr(0, std::min(file_name.size(), MODULE_NAME_LEN));
    return std::string(name.substr(0, name.find('.')));
}

// A name that has run out counts as 0 and sorts first: "214" against "21401" differs at the fourth
// character, 0 against '0', and gives -1.
int compare_module_names(std::string_view a, std::string_view b) {
    for (size_t i = 0; i < MODULE_NAME_LEN; ++i) {
        unsigned char ca = i < a.size() ? fold(a[i]) : 0;
        unsigned char cb = i < b.size() ? fold(b[i]) : 0;
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

bool is_processed(const ModuleNode& node, int process_all) {
    return !node.module_name.empty() && printable(node.module_name[0]) && (node.mark == 'T' || process_all);
}

void walk_preorder(const ModuleNode* root, const std::function<bool(const ModuleNode&)>& visit) {
    std::vector<const ModuleNode*> pending{root};
    while (!pending.empty()) {
        const ModuleNode* node = pending.back();
        pending.pop_back();
        if (!node || !visit(*node)) continue;
        // The last node pushed is visited first, so right goes in before left. Null children are
        // pushed too and dropped by the test above.
        pending.push_back(node->right.get());
        pending.push_back(node->left.get());
    }
}

void GIVE_MODULE_CHILDREN(std::FILE* log, ModuleNode& node) {
    try {
        node.left = std::make_unique<ModuleNode>();
        node.right = std::make_unique<ModuleNode>();
    } catch (const std::bad_alloc&) {
        msg_alloc_error(log, "GIVE_MODULE_CHILDREN");
        abort_program();
    }
}

void copy_module_file_name(std::FILE*, AllmodEntry& entry, const dos::FindEntry& found) {
    entry.file_name = found.name.substr(0, MAX_FOUND_NAME);
}

// Leaves mark at its default 0, so a node filled here is processed only by a walk with process_all
// set.
void fill_module_node(std::FILE*, const AllmodEntry& entry, ModuleNode& node) {
    node.directory = entry.directory.substr(0, MAX_DIR_TEXT);
    node.module_name = module_name_of(entry.file_name);
}

void MAKE_ALLMOD_LIST(std::FILE* log, AllmodList& list, int scan_cfg, std::vector<std::string>* unreadable) {
    try {
        Walk w{log, list, scan_cfg ? "*.CFG" : "*.MHD", {}, unreadable};
        dos::DirIdentity id;
        // The start directory counts as entered too, so a link below that leads back to it is not
        // scanned a second time.
        if (dos::is_directory(dos::get_cwd(), &id)) w.entered.insert(id);
        scan_directory(w);
    } catch (const std::bad_alloc&) {
        msg_alloc_error(log, "MAKE_ALLMOD_LIST");
        abort_program();
    }
}

void build_module_tree(std::FILE* log, const AllmodList& list, ModuleNode& root, int selected_only) {
    for (const AllmodEntry& entry : list) {
        if (selected_only == 1 && !entry.selected) continue;
        std::string name = module_name_of(entry.file_name);
        // A node given an empty name would still count as empty.
        if (name.empty()) continue;
        ModuleNode* node = &root;
        // Goes down until an empty node or the same name is met. For 21401, 11402 and 21401 again,
        // the first fills the root, the second its left child, and the third stops at the root.
        while (!node->empty()) {
            int c = compare_module_names(name, node->module_name);
            if (c == 0) break;
            std::unique_ptr<ModuleNode>& child = c < 0 ? node->left : node->right;
            if (!child) child = std::make_unique<ModuleNode>();
            node = child.get();
        }
        // A filled node here means the name matched, so the directory of the earlier list entry
        // stays.
        if (!node->empty()) continue;
        GIVE_MODULE_CHILDREN(log, *node);
        try {
            fill_module_node(log, entry, *node);
        } catch (const std::bad_alloc&) {
            msg_alloc_error(log, "build_module_tree");
            abort_program();
        }
    }
}

void collect_module_dirs(std::FILE* log, const ModuleNode* node, std::vector<std::string>& dirs, int process_all) {
    walk_preorder(node, [&](const ModuleNode& n) {
        if (n.module_name.empty() || !printable(n.module_name[0])) return false;
        if (is_processed(n, process_all) && std::find(dirs.begin(), dirs.end(), n.directory) == dirs.end()) {
            try {
                dirs.push_back(n.directory);
            } catch (const std::bad_alloc&) {
                msg_alloc_error(log, "GIVE_DNAME_CHILDREN");
                abort_program();
            }
        }
        return true;
    });
}

int count_allmod_entries(const AllmodList& list) { return static_cast<int>(list.size()); }

}  // namespace mpick
