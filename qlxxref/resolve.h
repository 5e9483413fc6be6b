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
    // Drawings pass 1 resolved, waiting for pass 2, by host path.
    std::unordered_map<std::string, HeldDrawing> held;
    // The host path of each drawing (fileinfo offset) opened so far.
    std::unordered_map<int32_t, std::string> host_of;
};

ResolveState& resolve_state();
void reset_resolve_state();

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
