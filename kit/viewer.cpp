// The viewer loop: a window's view of its memory file run on the current
// key table.
#include "kit/kit.h"
#include "kit/runs.h"

namespace kit {

int kit_run_viewer(KitWindow& w) {
    if (!w.shown) kit_window_show(w);
    if (w.view.mf) kit_mf_show(w, w.view.top, w.view.left);
    kit_cursor_restore(w);
    int code = run_on_key_table(w, nullptr, false);
    kit_window_hide(w);
    return code;
}

}  // namespace kit
