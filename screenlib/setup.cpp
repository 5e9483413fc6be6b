/*
 * Runs the library's start steps, undoes them at shutdown and ties both to a screen program's
 * lifetime. The steps and the shutdown share lib_settings(): scr_lib_exit reads start_dir and
 * store_path there to learn what to undo, then shut_down tells ScreenLife's destructor that the
 * work is done.
 */
#include "screenlib/setup.h"

#include <csignal>
#include <new>

#include "common/program_exit.h"
#include "common/signals.h"

#include "dos/drives.h"
#include "dos/files.h"
#include "kit/kit.h"
#include "screenlib/help.h"
#include "screenlib/lang.h"
#include "screenlib/messages.h"
#include "screenlib/screencache.h"
#include "screenlib/screenrun.h"

namespace scr {

namespace {

[[noreturn]] void end_after_fatal_message() {
    scr_lib_exit();
    kit::kit_close_files();
    kit::kit_end();
    qpt::end_program(1);
}

// From here on a fatal message shuts the library down.
void shut_down_on_fatal_message() {
    message_state().fatal_end = end_after_fatal_message;
    lib_settings().shut_down = false;
}

}  // namespace

void init_field_store() {
    // Registered before the store is made, so a fatal message during that step already runs the
    // shutdown.
    shut_down_on_fatal_message();
    create_field_store();
}

void init_start_dir() {
    shut_down_on_fatal_message();
    try {
        lib_settings().start_dir = dos::get_cwd();
    } catch (const std::bad_alloc&) {
        msg_continue("out of memory", MSG_FATAL);
    }
}

void init_desc_dir(const char* dir, char separator, const char* none_dir) {
    try {
        std::string d = dir ? std::string(dir) : std::string(none_dir);
        // With '/', "/a" becomes "/a/" and "/a/" stays. The empty() test must come first, since
        // back() needs a character.
        if (d.empty() || d.back() != separator) d += separator;
        lib_settings().desc_dir = d;
    } catch (const std::bad_alloc&) {
        msg_continue("out of memory", MSG_FATAL);
    }
}

void init_help_dir() { set_help_dir(lib_settings().desc_dir.c_str()); }

void scr_lib_init(const char* dir) {
    make_base_window();
    init_field_store();
    store_lang_index();
    init_start_dir();
    init_desc_dir(dir, '/', "/desc/");
    init_help_dir();
}

int scr_lib_exit() {
    kit::kit_end();
    LibSettings& s = lib_settings();
    s.shut_down = true;
    if (!s.start_dir.empty()) dos::change_dir(s.start_dir);
    // A recorded path wins; the name built from the start directory is only the fallback.
    if (!s.store_path.empty()) return dos::remove_host(s.store_path) == 0 ? 0 : -1;
    if (s.start_dir.empty()) return 0;
    std::string store = s.start_dir;
    if (store.back() != '\\') store += '\\';
    store += FIELD_STORE_NAME;
    return dos::remove(store) == 0 ? 0 : -1;
}

namespace {
constexpr int WRITE_SIGNALS[2] = {SIGPIPE, SIGXFSZ};
}

ScreenLife::ScreenLife(AtOtherEnds ends) : ends_(ends) {
    (void)dos::get_drive();  // reads the drive map first
    kit::kit_check_screen();
    // True only where this object replaced the default, so the destructor removes no handler it
    // did not install.
    for (int i = 0; i < 2; ++i)
        ignored_[i] = qpt::signal_is_default(WRITE_SIGNALS[i]) && qpt::install_handler(WRITE_SIGNALS[i], SIG_IGN) == 0;
}

ScreenLife::~ScreenLife() {
    // A second shutdown would try to delete the store again.
    if (ends_ == AtOtherEnds::shut_down && !lib_settings().shut_down) scr_lib_exit();
    kit::kit_close_files();
    kit::kit_end();
    for (int i = 2; i-- > 0;)
        if (ignored_[i]) qpt::remove_handler(WRITE_SIGNALS[i], SIG_IGN);
}

}  // namespace scr
