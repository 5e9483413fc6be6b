// The screen runner: a loaded screen shown page by page in one of five page
// windows, each page handed to the form runner, and the keys that end a page
// acted on (page changes, resets, the final check on F10, the question before
// an Esc that would lose changes). Titles and labels are written on the base
// window, a full-screen window defined once for the run.
#pragma once

#include <array>
#include <string>

#include "kit/kit.h"

namespace scr {

constexpr int BASE_ATTR = 43;
constexpr int PAGE_ATTR = 43;
constexpr int PAGE_BORDER_ATTR = 42;
constexpr int PAGE_WINDOWS = 5;

// One page-window record with the place its page's title was written at
// (row -1: no title written there).
struct PageWindow {
    kit::KitWindow window;
    int title_row = -1;
    int title_col = 0;
    std::string title;
};

struct ScreenRunState {
    bool base_made = false;
    kit::KitWindow base;
    std::array<PageWindow, PAGE_WINDOWS> pages;
    int page_index = -1;    // record of the screen drawn last; -1 before the first
};

// The module's state, so a test can start from a fresh one.
ScreenRunState& screen_run_state();
void reset_screen_run_state();

// Defines and shows the base window the first time (whole screen, attribute
// 43, no border, without blanking rows behind its texts and without a copy of
// what lay under it); later calls do nothing. Whichever comes first, the
// library's set-up or a run of a screen, makes it.
void make_base_window();
kit::KitWindow& base_window();

}  // namespace scr
