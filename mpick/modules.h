// Module files found below the start directory, the all-modules list that
// the selection screen shows, and the module tree of the chosen modules.
//
// Every routine takes an optional log stream first; its failure messages go
// to standard output and, when the stream is given, to it too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/find.h"

namespace mpick {

constexpr size_t MAX_DIR_TEXT = 64;    // a directory field: 64 characters and its terminator
constexpr size_t MODULE_NAME_LEN = 5;  // one loop digit, two PCU digits, two module digits
constexpr size_t MAX_FOUND_NAME = 12;  // an 8.3 name

// One found module file: an item of the selection screen.
struct AllmodEntry {
    std::string directory;  // the DOS current directory where the file was found
    std::string file_name;  // the whole found name, "21401.MHD"
    int16_t selected = 0;   // 1: chosen on the selection screen
};

// In scan order: each directory's own module files, then its sub-directories
// depth first, both in directory search order.
using AllmodList = std::vector<AllmodEntry>;

// A node of the module tree. A node with an empty module name is an empty
// node; every filled node has two children, each filled or empty.
struct ModuleNode {
    std::string directory;
    std::string module_name;
    char mark = 0;                      // 'T': to be processed even by a walk not told to process all
    std::unique_ptr<ModuleNode> left;   // smaller names
    std::unique_ptr<ModuleNode> right;  // greater names

    ModuleNode() = default;
    ModuleNode(const ModuleNode&) = delete;
    ModuleNode& operator=(const ModuleNode&) = delete;
    ~ModuleNode();  // frees a deep tree without deep recursion

    bool empty() const { return module_name.empty(); }
};

// The module name of a module file name: its first five characters, but
// never past the point, so "123.MHD" is module "123".
std::string module_name_of(std::string_view file_name);

// Case-insensitive comparison of the first five characters of two module names.
int compare_module_names(std::string_view a, std::string_view b);

// A node whose name begins with a printable character and that is marked or
// met by a walk told to process all nodes.
bool is_processed(const ModuleNode& node, int process_all);

// Pre-order walk (node, left, right) without recursion; visit returns false
// to leave the node's subtrees out.
void walk_preorder(const ModuleNode* root, const std::function<bool(const ModuleNode&)>& visit);

void GIVE_MODULE_CHILDREN(std::FILE* log, ModuleNode& node);
void copy_module_file_name(std::FILE* log, AllmodEntry& entry, const dos::FindEntry& found);
void fill_module_node(std::FILE* log, const AllmodEntry& entry, ModuleNode& node);

// Appends every module file ("*.CFG" with scan_cfg set, else "*.MHD") of the
// current directory and all directories below it. Ends in the directory it
// started in. A directory already entered in this walk is not entered again.
// A directory that cannot be entered or read is left out, and its DOS path
// added to *unreadable when given.
void MAKE_ALLMOD_LIST(std::FILE* log, AllmodList& list, int scan_cfg, std::vector<std::string>* unreadable = nullptr);

// Inserts the entries (only the selected ones with selected_only set) into
// the tree; a module name already there is not inserted again.
void build_module_tree(std::FILE* log, const AllmodList& list, ModuleNode& root, int selected_only);

// Appends the directory of every processed node, each directory once, in the
// order first met. Stops at a node whose name does not begin with a
// printable character, leaving its subtrees out.
void collect_module_dirs(std::FILE* log, const ModuleNode* node, std::vector<std::string>& dirs, int process_all);

int count_allmod_entries(const AllmodList& list);

}  // namespace mpick
