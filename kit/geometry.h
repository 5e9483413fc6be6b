// Geometry helpers shared by the window, memory-file and pick-menu code:
// areas of a window in screen coordinates and the clipped cell write.
#pragma once

#include "kit/kit.h"

namespace kit {

// A rectangle in screen coordinates, inclusive.
struct Area {
    int top = 0, left = 0, bottom = -1, right = -1;
    int rows() const { return bottom - top + 1; }
    int cols() const { return right - left + 1; }
};

// The window's inner area.
Area inner_area(const KitWindow& w);
// The inner area grown by the border, when the window has one.
Area outer_area(const KitWindow& w);
// The area positions are relative to (outer after kit_window_coords).
Area write_area(const KitWindow& w);

// Writes one cell at a position of the write area, clipped to it and to the
// screen, in the attribute code.
void put_cell(const KitWindow& w, int row, int col, uint8_t ch, int attr);

}  // namespace kit
