/*
 * Puts the module states back to their starting values in one call, those that own kit resources
 * first.
 */
#include "screenlib/state.h"

#include "screenlib/colors.h"
#include "screenlib/critical.h"
#include "screenlib/filelist.h"
#include "screenlib/help.h"
#include "screenlib/keyline.h"
#include "screenlib/keyroutines.h"
#include "screenlib/lang.h"
#include "screenlib/libsettings.h"
#include "screenlib/listpage.h"
#include "screenlib/messages.h"
#include "screenlib/screencache.h"
#include "screenlib/screenrun.h"
#include "screenlib/selectorstate.h"
#include "screenlib/viewer.h"

namespace scr {

void reset_library() {
    // States that own kit resources, which they free.
    reset_help_state();
    reset_screen_cache();
    reset_screen_run_state();

    // Plain values.
    key_routine_state() = KeyRoutineState{};
    // Drops the registered fatal_end too; a set-up step has to register the shutdown again.
    message_state() = MessageState{};
    key_line_state() = KeyLineState{};
    color_state() = ColorState{};
    lang_state() = LangState{};
    lib_settings() = LibSettings{};
    // Plain assignment frees no thumb window, so this must not run while the viewer is open.
    viewer_state() = ViewerState{};  // its thumbs live only during a call
    reset_crit_err_state();
    reset_file_list_state();
    reset_selector_state();
    reset_list_page_state();
}

}  // namespace scr
