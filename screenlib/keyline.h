// Texts at the screen's edges: a title in a window's top border and the
// key-help line on the bottom row ("Alt-H,Help,F8,Choice Help").
#pragma once

#include "kit/kit.h"

namespace scr {

// The key line's labels and border titles are drawn in kit::ATTR_LTXT, its
// keys in kit::ATTR_LCMD.
constexpr int KEY_HELP_TEXT = 81;  // longest key-help text taken

// Writes the title centred in the window's top border row, cut to the outer
// width less one. The window's cursor and attribute are kept.
void center_in_border(const char* title, kit::KitWindow& w);

// Shows the key-help text (comma-separated key, label, key, label ...) on the
// bottom row, keys highlighted. The number of tokens shown; -1 when the line
// cannot be shown, -2 when a key cannot be highlighted. An empty text takes
// the line off the screen (0).
int key_help_line(const char* text);
int clear_key_help();

struct KeyLineState {
    bool defined = false;
    kit::KitWindow line;       // the bottom row, full width
    kit::KitWindow highlight;  // never shown: only paints the keys' colour
};

// The module's state, so a test can start from a fresh one.
KeyLineState& key_line_state();

}  // namespace scr
