// The screen library's lifetime: one owner of every module state.
//
// Each module that keeps state holds it in one struct of its own, reached
// through its accessor (colors.h color_state(), help.h help_state()...).
// reset_library() puts every one of them back to what a fresh run has, in
// one stated order, so a test fixture (and, later, the library's set-up and
// shutdown) starts from a known library with one call.
//
// A new module with state adds its reset to reset_library() in state.cpp:
// one line, in the section for its kind (modules that own kit resources
// first, then plain values), and nothing else. A state that owns kit
// resources (a key table, a window, a memory file) frees them in its reset.
//
// Values a run sets for a while and puts back (the kit's current key table,
// memory-file read mode) go through the scoped guards beside them
// (kit::ScopedKeyTable, kit::ScopedMfReadMode), so nested runs put back what
// they found.
#pragma once

namespace scr {

// Resets every module state of the screen library. It does not touch the
// kit (kit_end, kit_test_start own the kit's state) nor the settings.
void reset_library();

}  // namespace scr
