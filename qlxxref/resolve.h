// The resolution passes: every output is paired with the inputs of its
// description that the pass's rule accepts, and the partners' reference texts
// are written into the drawings (reference slots, and xref text records for
// an output's further partners). Pass 1 pairs class-8 outputs with class-8
// inputs of the same module; pass 2 class-8 outputs with class-7 inputs of
// other modules when the output's module has no class-7 input of the
// description.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "qlxxref/workdb.h"

namespace qlx {

// A drawing whose pass-1 result waits in memory for its one rewrite, with
// pass 2's: the first bytes of the drawing as pass 1 leaves it, the old
// file's bytes behind them (unless head_is_all) and the host path resolved
// once for both passes.
struct HeldDrawing {
    std::string path, host;
    std::vector<unsigned char> head;
    bool head_is_all = false;
};

struct ResolveState {
    // The candidate drawing looked up last, for the verbose dump.
    std::string last_lookup;
    // Drawings (fileinfo offsets) whose old xref texts pass 1 removed.
    std::unordered_set<int32_t> stripped;
    // is_class7_in_module by description and module: the input store's
    // classes and drawings do not change during the phase.
    std::unordered_map<std::string, int> class7_cache;
    std::string class7_key, class7_last_key;  // the last question asked
    int class7_last_value = -1;               // its answer, -1: none
    // Drawings pass 1 resolved, waiting for pass 2, by host path.
    std::unordered_map<std::string, HeldDrawing> held;
    // The host path of each drawing (fileinfo offset) opened so far.
    std::unordered_map<int32_t, std::string> host_of;
    // Host directories of the drawings' DOS directories, by the current
    // directory and the DOS directory: resolved once a run, since a run only
    // replaces files by rename and never renames a directory.
    std::unordered_map<std::string, std::string> dir_host;
};

ResolveState& resolve_state();
void reset_resolve_state();

// The host path of a drawing's DOS path, as dos::host_path gives it, its
// directory resolved once a run; "" when it cannot be resolved.
std::string drawing_host_path(const std::string& path);

// Keeps the host path the table build resolved for a drawing's path, for
// the passes, when the drawing has a fileinfo record under exactly this path.
void note_drawing_host(const std::string& path, const std::string& host);

// is_class7_in_module, kept by description and module: the input store's
// classes and drawings do not change once the table is built.
int class7_in_module_cached(std::string_view desc, std::string_view path);
// Forgets the kept answers (the stores are to be read as they are now).
void forget_class7_answers();

// Whether O (output, class_o) and I (input, class_i) are partners in the
// pass, given the two drawings.
bool is_partner(int pass, int class_o, int class_i, std::string_view out_path, std::string_view in_path,
                std::string_view desc);

// One pass over every drawing of the fileinfo list.
void resolve_pass(int pass, bool verbose);

// Both passes. Pass 1's changes to a drawing wait in memory and are written
// with pass 2's by one safe rewrite, so a drawing is never left with pass 1's
// result alone; when the run ends early (an overflow, a write error) the
// drawings still waiting are written as pass 1 left them.
void resolve_references(bool verbose);

// Writes the drawings waiting for pass 2 as pass 1 left them, and forgets
// them.
void write_held_drawings();

}  // namespace qlx
