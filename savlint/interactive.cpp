#include "savlint/interactive.h"

#include <cstdio>

#include "dos/drives.h"
#include "kit/kit.h"
#include "savlint/errorfile.h"
#include "screenlib/colors.h"
#include "screenlib/filelist.h"
#include "screenlib/messages.h"
#include "screenlib/selector.h"
#include "screenlib/setup.h"
#include "screenlib/viewer.h"

namespace slv {
int ensure_text_mode() {
    const int mode = kit::kit_get_video_mode();
    if (mode != kMonochromeMode) kit::kit_set_video_mode(kColorTextMode);
    return mode;
}

int check_and_show(const std::string& file, const std::string& name) {
    const ErrorFileOutcome outcome = write_error_file(file);
    if (outcome.result == ErrorFileResult::cannot_create) {
        scr::msg_continue(MSG_CANNOT_CREATE, scr::MSG_WAIT);
        scr::scr_lib_exit();
        return 1;
    }
    if (outcome.result == ErrorFileResult::incomplete) scr::msg_continue(MSG_INCOMPLETE, scr::MSG_WAIT);

    char title[128];
    std::snprintf(title, sizeof title, kViewerTitle, name.c_str());
    const int shown = scr::show_text_descriptor(outcome.file.descriptor(), kErrorFile, title, scr::VIEWER_VERTICAL_BAR);
    if (shown == scr::VIEWER_NO_MEMORY) scr::msg_continue(MSG_VIEW_NO_MEMORY, scr::MSG_FATAL);
    if (shown == -1) scr::msg_continue(MSG_VIEW_PROBLEM, scr::MSG_FATAL);
    scr::scr_lib_exit();
    return outcome.result == ErrorFileResult::incomplete ? 1 : 0;
}

int run_interactive() {
    // The checks first: a refusal ends the program here, before the set-up
    // has made anything it would leave behind. Every end of the road, a
    // disk error's exit 255 included, shuts the library down.
    scr::ScreenLife life(scr::ScreenLife::AtOtherEnds::shut_down);
    scr::scr_lib_init(kDescriptionDir);
    scr::load_colors(kColorFile, kColorDir);
    scr::apply_video_mode_colors();
    ensure_text_mode();

    // The list is freed at every end, the program's end through the
    // selector (a disk error: exit 255) included.
    scr::ListHolder files;
    // The selector names the current directory by its whole path: one it
    // cannot hold is said, not passed off as an end with nothing picked.
    if (dos::get_cwd().size() > static_cast<size_t>(scr::SELECTOR_PATH_MAX)) {
        scr::msg_continue(MSG_DIR_TOO_LONG, scr::MSG_WAIT);
        scr::scr_lib_exit();
        return 1;
    }
    const int listed = scr::get_pf_lst(&files.head, ".", "*.slv");
    if (listed == scr::RESULT_NO_MEMORY) {
        scr::msg_continue(MSG_LIST_NO_MEMORY, scr::MSG_WAIT);
        scr::scr_lib_exit();
        return 1;
    }
    // A current directory that cannot be read: said, and the operator may
    // look for a file elsewhere.
    if (listed < 0) scr::msg_continue(MSG_CANNOT_READ_DIR, scr::MSG_WAIT);
    const int key = scr::scr_get_pf_lst(&files.head, ".", "slv", kSelectorTitle, 0, 8, 0, 3, 1, 0);
    // Esc, nothing selected, or a failure of the selector (-1, -2):
    // never a file the operator did not pick.
    const bool failed = key == -1 || key == scr::RESULT_NO_MEMORY;
    const bool picked = !failed && key != kit::KEY_ESC && files.head;
    if (!picked) {
        scr::free_file_list(&files.head);
        scr::scr_lib_exit();
        return 0;
    }
    const scr::file_node& first = *files.head;
    std::string file = first.dir_text ? first.dir_text.get() : ".";
    file += '\\';
    file += first.name;
    const std::string name = first.name;
    scr::free_file_list(&files.head);
    return check_and_show(file, name);
}

}  // namespace slv
