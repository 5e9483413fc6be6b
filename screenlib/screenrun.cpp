#include "screenlib/screenrun.h"

namespace scr {

ScreenRunState& screen_run_state() {
    static ScreenRunState state;
    return state;
}

void reset_screen_run_state() { screen_run_state() = ScreenRunState{}; }

void make_base_window() {
    ScreenRunState& s = screen_run_state();
    if (s.base_made) return;
    kit::kit_window_define(s.base, 0, 0, kit::kit_screen_rows(), kit::kit_screen_cols(), BASE_ATTR, nullptr);
    s.base.options &= ~(kit::KIT_WOPT_CLEAR_EOL | kit::KIT_WOPT_SAVE_UNDER);
    kit::kit_window_show(s.base);
    s.base_made = true;
}

kit::KitWindow& base_window() { return screen_run_state().base; }

}  // namespace scr
