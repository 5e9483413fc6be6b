#include "mpick/lists.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "common/little_endian.h"
#include "common/program_exit.h"
#include "dos/drives.h"
#include "dos/files.h"
#include "dos/nofollow.h"
#include "dos/rewrite.h"
#include "mpick/messages.h"

namespace mpick {
namespace {

constexpr char kModuleList[] = "MSTR.LST";
constexpr char kDirectoryList[] = "MPICK.LST";

using dos::File;

// Makes a stream unbuffered, so each write reaches the disk at once.
File unbuffered(std::FILE* stream) {
    File f(stream);
    if (f) std::setvbuf(f.get(), nullptr, _IONBF, 0);
    return f;
}

// Writes all bytes; false when any of it failed.
bool write_all(std::FILE* f, const std::vector<std::string>& chunks) {
    for (const auto& chunk : chunks)
        if (std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size()) return false;
    // An unbuffered stream can count a failed write as done: ask its error flag.
    return std::fflush(f) == 0 && !std::ferror(f);
}

// Writes all bytes and closes the file; false when any of it failed.
bool write_and_close(File f, const std::vector<std::string>& chunks) {
    bool ok = write_all(f.get(), chunks);
    return std::fclose(f.release()) == 0 && ok;
}

// A list that was opened: its bytes written, or the write failure said and
// the program ended through abort_program.
void write_or_abort(std::FILE* log, File f, const char* name, const std::vector<std::string>& chunks) {
    if (!f) {
        msg_cant_open(log, name);
        abort_program();
    }
    if (!write_and_close(std::move(f), chunks)) {
        msg_cant_write(log, name);
        abort_program();
    }
}

void change_or_end(std::FILE* log, const std::string& dir) {
    if (dos::change_dir(dir) != 0) {
        msg_cant_change_dir(log, dir);
        abort_program();
    }
}

// Calls act for each processed node, in its directory, and changes back to
// the start directory after it. Subtrees of every node are visited.
template <class Act>
void for_each_module_dir(std::FILE* log, const ModuleNode* node, int process_all, const std::string& start_dir,
                         Act act) {
    walk_preorder(node, [&](const ModuleNode& n) {
        if (!is_processed(n, process_all)) return true;
        change_or_end(log, n.directory);
        act(n);
        // Going back each time lets a relative n.directory be resolved from start_dir rather than
        // from the previous module's directory.
        change_or_end(log, start_dir);
        return true;
    });
}

void remove_if_there(const std::string& name) {
    if (dos::exists(name)) dos::remove(name);
}

// The eighth character of a drawing name, compared as an unsigned byte.
unsigned char revision_of(std::string_view name) {
    // A base name of just the stem yields its dot, 0x2E, which ranks below digits and letters; a
    // name with nothing behind the stem yields 0. Either way a lettered revision wins.
    return name.size() > STEM_LEN ? static_cast<unsigned char>(name[STEM_LEN]) : 0;
}

[[noreturn]] void drawing_list_failed(const std::string& list_name, dos::ReplaceStep step) {
    if (step == dos::ReplaceStep::write)
        msg_cant_write(nullptr, list_name);
    else
        msg_cant_open(nullptr, list_name);
    std::fflush(nullptr);
    qpt::end_program(1);
}

}  // namespace

void delete_old_lists(std::FILE* log, const ModuleNode* node, int process_all, const std::string& start_dir, int mode) {
    for_each_module_dir(log, node, process_all, start_dir, [&](const ModuleNode& n) {
        if (mode != LISTS_DRAWINGS_ONLY) remove_if_there(kModuleList);
        if (mode != LISTS_MSTR_ONLY) remove_if_there(n.module_name + ".LST");
    });
}

void write_module_lists(std::FILE* log, const ModuleNode* node, int process_all, const std::string& start_dir,
                        int mode) {
    for_each_module_dir(log, node, process_all, start_dir, [&](const ModuleNode& n) {
        if (mode != LISTS_DRAWINGS_ONLY)
            write_or_abort(log, unbuffered(dos::fappend_no_follow(kModuleList, "at")), kModuleList,
                           {n.module_name + "\n"});
        if (mode != LISTS_MSTR_ONLY) MAKE_LIST_FILE(n.module_name + "???.DBF", n.module_name + ".LST", n.module_name);
    });
}

void MAKE_LIST_FILE(const std::string& pattern, const std::string& list_name, const std::string& module) {
    std::vector<std::string> table;
    std::set<std::string> left_out;  // stems that found the table full
    try {
        table.reserve(MAX_DRAWINGS);
        dos::FindSearch search;
        std::string found;
        for (int r = find_next_name(search, pattern, found, 1); r == 0; r = find_next_name(search, pattern, found, 0)) {
            std::string_view name = file_name_part(found);
            if (!sheet_in_range(name)) continue;
            auto same_stem = std::find_if(table.begin(), table.end(), [&](const std::string& stored) {
                return stored.compare(0, STEM_LEN, name, 0, STEM_LEN) == 0;
            });
            if (same_stem != table.end()) {
                if (revision_of(name) >= revision_of(*same_stem)) *same_stem = std::string(name);
            } else if (table.size() < static_cast<size_t>(MAX_DRAWINGS)) {
                table.emplace_back(name);
            } else {
                left_out.emplace(name.substr(0, STEM_LEN));
            }
        }
    } catch (const std::bad_alloc&) {
        msg_alloc_error(nullptr, "MAKE_LIST_FILE");
        std::fflush(nullptr);
        qpt::end_program(1);
    }
    if (!left_out.empty()) msg_too_many_drawings(module, static_cast<int>(left_out.size()));
    std::sort(table.begin(), table.end(),
              [](const std::string& a, const std::string& b) { return compare_names(a, b) < 0; });

    std::vector<std::string> chunks;
    std::string header(DRAWING_LIST_HEADER, '\0');
    qpt::put_le16(reinterpret_cast<uint8_t*>(header.data()), static_cast<uint16_t>(table.size() & 0xFFFF));
    chunks.push_back(header);
    for (const auto& name : table) {
        std::string record(DRAWING_RECORD, '\0');
        std::memcpy(record.data(), name.data(), std::min(name.size(), DRAWING_RECORD - 1));
        chunks.push_back(record);
    }
    // The list goes whole into a temporary file that replaces the old list,
    // so an end in the middle never leaves a count without its records.
    dos::ReplaceStep step = dos::ReplaceStep::none;
    if (dos::replace_file(
            list_name, [&](std::FILE* out) { return write_all(out, chunks); }, &step) != 0)
        drawing_list_failed(list_name, step);
}

void BUILD_MPICK_LIST(std::FILE* log, const ModuleNode* root, const std::string& start_dir, int append) {
    change_or_end(log, start_dir);
    std::vector<std::string> lines;
    try {
        std::vector<std::string> dirs;
        collect_module_dirs(log, root, dirs, 1);
        for (const auto& dir : dirs) lines.push_back(dir + "\n");
    } catch (const std::bad_alloc&) {
        msg_alloc_error(log, "BUILD_MPICK_LIST");
        abort_program();
    }
    // Never through a link, FIFO or device planted in its place.
    std::FILE* stream = nullptr;
    if (!append)
        stream = dos::fcreate_no_follow(kDirectoryList, "wt");
    else
        stream = dos::fappend_no_follow(kDirectoryList, "at");
    write_or_abort(log, unbuffered(stream), kDirectoryList, lines);
}

// A search begins with first non-zero and goes on with 0 and the same search object. Anything
// other than a hit gives 1 and leaves name unchanged.
int find_next_name(dos::FindSearch& search, const std::string& pattern, std::string& name, int first) {
    dos::FindEntry entry;
    int r = first ? dos::find_first(pattern, dos::ATTR_READONLY | dos::ATTR_ARCHIVE, search, entry)
                  : dos::find_next(search, entry);
    if (r != 0) return 1;
    name = entry.name;
    return 0;
}

int compare_names(const std::string& a, const std::string& b) { return a.compare(b); }

bool sheet_in_range(std::string_view name) {
    size_t dot = name.find('.');
    size_t before_dot = dot == std::string_view::npos ? name.size() : dot;
    if (before_dot < STEM_LEN) return false;
    std::string_view sheet = name.substr(MODULE_NAME_LEN, 2);
    // This is a byte-wise text comparison, not a number range: 7F and B3 pass, while ZA fails
    // because A comes after 9, and a lower-case first letter lies beyond Z.
    return sheet >= "00" && sheet <= "Z9";
}

}  // namespace mpick
