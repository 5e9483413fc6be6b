// The window kit: one virtual text screen of 25 x 80 cells (a code page byte
// and an attribute byte each), windows that paint straight into it, memory
// files with views, key tables that call routines back, pick menus, and the
// viewer loop. A backend (terminal or headless) shows the screen and gives
// the keys; see kit/backend.h.
//
// Conventions of this interface
// - Rows and columns count from 0. Window positions are relative to the
//   window's inner area (or its outer area after kit_window_coords(w, ..., -1)).
// - Attribute codes 0..255 are turned into attribute bytes (background in the
//   high nibble, foreground in the low nibble) through the kit's table when a
//   cell is written; kit_set_attribute_byte changes the table.
// - Keys are ASCII codes or negated BIOS scan codes (KEY_F10 = -68 ...).
// - Writes reach the screen whether or not the window is shown and whatever
//   covers the spot; they are clipped to the window and to the screen.
// - Routines that report success return 1, failure 0, unless said otherwise.
// - Texts are single code page bytes (code page 437, or 865 when the language
//   is "no"); the backends draw them as their Unicode characters.
//
// The interface is split by concept into the headers below; this one
// includes them all.
#pragma once

#include "kit/color_roles.h"
#include "kit/keys.h"
#include "kit/keytables.h"
#include "kit/memfiles.h"
#include "kit/pickmenus.h"
#include "kit/start.h"
#include "kit/testing.h"
#include "kit/windows.h"
