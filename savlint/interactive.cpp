#include "savlint/interactive.h"

#include <cstdio>

#include "kit/kit.h"
#include "savlint/program.h"
#include "screenlib/colors.h"
#include "screenlib/messages.h"
#include "screenlib/setup.h"
#include "screenlib/viewer.h"

namespace slv {
namespace {

// The library's shutdown at every end of the road, a throw included (a
// fatal message has run it already; running it again changes nothing).
class LibraryShutdown {
public:
    LibraryShutdown() = default;
    ~LibraryShutdown() {
        if (!done_) scr::scr_lib_exit();
    }
    LibraryShutdown(const LibraryShutdown&) = delete;
    LibraryShutdown& operator=(const LibraryShutdown&) = delete;
    void now() {
        if (!done_) scr::scr_lib_exit();
        done_ = true;
    }

private:
    bool done_ = false;
};

}  // namespace

int ensure_text_mode() {
    const int mode = kit::kit_get_video_mode();
    if (mode != kMonochromeMode) kit::kit_set_video_mode(kColorTextMode);
    return mode;
}

int check_and_show(const std::string& file, const std::string& name) {
    LibraryShutdown shutdown;
    const ErrorFileOutcome outcome = write_error_file(file);
    if (outcome.result == ErrorFileResult::cannot_create) {
        scr::msg_continue(MSG_CANNOT_CREATE, scr::MSG_WAIT);
        return 1;
    }
    if (outcome.result == ErrorFileResult::incomplete) scr::msg_continue(MSG_INCOMPLETE, scr::MSG_WAIT);

    char title[128];
    std::snprintf(title, sizeof title, kViewerTitle, name.c_str());
    const int shown = scr::show_text_file(kErrorFile, title, scr::VIEWER_VERTICAL_BAR);
    if (shown == scr::VIEWER_NO_MEMORY) scr::msg_continue(MSG_VIEW_NO_MEMORY, scr::MSG_FATAL);
    if (shown == -1) scr::msg_continue(MSG_VIEW_PROBLEM, scr::MSG_FATAL);
    shutdown.now();
    return outcome.result == ErrorFileResult::incomplete ? 1 : 0;
}

int run_interactive() {
    scr::scr_lib_init(kDescriptionDir);
    LibraryShutdown shutdown;
    scr::load_colors(kColorFile, kColorDir);
    scr::apply_video_mode_colors();
    ensure_text_mode();
    // The file selector is not part of the library yet: nothing is picked.
    shutdown.now();
    return 0;
}

}  // namespace slv
