// Pick-menu internals the view routines use.
#pragma once

#include "kit/kit.h"

namespace kit {

// Makes row the current choice (clamped) and redraws the old and new rows.
void pick_menu_move(KitPickMenu* pm, int row);

}  // namespace kit
