/*
 * Drives one run from options to finished list files. It sets the break trap, starts the kit and
 * shows the banner, scans for modules, lets the operator select, and then writes the lists from
 * the module tree. The start directory is taken before anything else can change it, and it is
 * handed to each later step that must return there. Ends before the lists take the screen down
 * first and go through end_with, which prints its message, deletes the field store and exits with
 * 255.
 */
#include "mpick/program.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <thread>

#include "common/banner.h"
#include "common/program_exit.h"
#include "dos/drives.h"
#include "dos/files.h"
#include "kit/kit.h"
#include "mpick/break_trap.h"
#include "mpick/lists.h"
#include "mpick/messages.h"
#include "mpick/modules.h"
#include "mpick/screen.h"
#include "mpick/variants.h"
#include "screenlib/colors.h"
#include "screenlib/keyline.h"
#include "screenlib/messages.h"
#include "screenlib/setup.h"

namespace mpick {
namespace {

constexpr const char* kBannerName = " MPICK  ";
constexpr const char* kKeyHelp = "ALT-H,Help";

// The banner's key check on the kit's keyboard: a waiting key ends the pause
// and is left for the selection screen.
bool kit_key_probe(int wait_ms, bool take_key) {
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        // The key is looked for before the clock, so even a wait of 0 checks the keyboard once.
        if (kit::kit_key_waiting()) {
            if (take_key) kit::kit_take_key();
            return true;
        }
        auto now = clock::now();
        if (now >= until) return false;
        std::this_thread::sleep_for(std::min<clock::duration>(until - now, std::chrono::milliseconds(10)));
    }
}

void delete_field_store() { dos::remove(scr::FIELD_STORE_NAME); }

// An end of the run before the lists: the terminal is given back before the
// message, so the message stays on it.
[[noreturn]] void end_with(void (*message)()) {
    kit::kit_close_files();
    kit::kit_end();
    message();
    delete_field_store();
    abort_program();
}

// Takes the screen down in the order of the ends that had the key line up.
void take_screen_down(kit::KitWindow& window) {
    clear_row(0);
    kit::kit_window_hide(window);
    scr::clear_key_help();
}

int run(int argc, char** argv, const char* build_stamp) {
    const Options options = read_options(argc, argv);
    // Kept whole: every return to it must land there.
    const std::string start_dir = dos::get_cwd();
    // The kit is not started yet, so this failure prints straight to standard output and has no
    // screen to take down.
    if (set_break_trap(start_dir) != 0) {
        std::fputs(MSG_NO_BREAK_TRAP, stdout);
        std::fflush(stdout);
        delete_field_store();
        abort_program();
    }

    kit::kit_start();
    // Settings and terminal are checked before the store is made or the
    // banner shown; every end gives the terminal back.
    scr::ScreenLife life(scr::ScreenLife::AtOtherEnds::give_terminal_back);
    use_library_variants();
    scr_lib_init("C:\\QPT2");
    qpt::set_key_probe(kit_key_probe);
    qpt::show_version_banner(qpt::kMpickBanner, kBannerName, build_stamp);
    scr::load_colors("OL-SETUP.CFG", "C:\\QPT");

    set_text_attr(ATTR_SCREEN_TEXT, 0);
    clear_whole_screen();
    set_text_attr(ATTR_SCREEN_TEXT, 0);
    put_cursor(2, 0);
    put_string(TITLE);

    kit::KitWindow window;
    kit::kit_window_define(window, 1, 0, 23, 80, ATTR_SCREEN_TEXT, &kit::KIT_BORDER_SINGLE);
    window.border_attr = kit::ATTR_LBDR;
    kit::kit_window_show(window);
    scr::show_status(MSG_SEARCHING);
    kit::kit_refresh();

    std::unique_ptr<AllmodList> list;
    std::unique_ptr<ModuleNode> root;
    try {
        list = std::make_unique<AllmodList>();
        root = std::make_unique<ModuleNode>();
    } catch (const std::bad_alloc&) {
        clear_row(0);
        kit::kit_window_hide(window);
        scr::hide_status();
        // The lambda captures nothing, which lets it convert to the plain function pointer
        // end_with takes.
        end_with([] { msg_alloc_error(nullptr, PROGRAM_NAME); });
    }

    std::vector<std::string> unreadable;
    MAKE_ALLMOD_LIST(nullptr, *list, options.scan_cfg, &unreadable);
    // Comes before the empty check, so it runs even when the scan found no module.
    say_unreadable_directories(unreadable, start_dir);
    if (list->empty()) {
        kit::kit_window_hide(window);
        end_with([] { msg_no_modules(nullptr); });
    }

    scr::hide_status();
    scr::key_help_line(kKeyHelp);
    int result = select_modules(nullptr, *list, *root, start_dir, window);
    if (result == 1) {
        take_screen_down(window);
        end_with([] { msg_aborted(nullptr, PROGRAM_NAME); });
    }
    if (root->empty()) {
        take_screen_down(window);
        end_with([] { msg_none_selected(nullptr); });
    }

    scr::clear_key_help();
    scr::show_status(MSG_BUILDING);
    kit::kit_refresh();
    // The tree holds its own copies of names and directories, so the scan list can be freed before
    // the writing.
    list.reset();
    // A separate pass must delete every old MSTR.LST first, because write_module_lists appends to
    // it. With 21401 and 21402 in one directory, deleting and writing node by node would lose the
    // line of 21401. Drawing lists are left alone here: they are replaced when rebuilt, and with
    // no_lists set the old ones stay.
    delete_old_lists(nullptr, root.get(), 1, start_dir, LISTS_MSTR_ONLY);
    write_module_lists(nullptr, root.get(), 1, start_dir, options.no_lists ? LISTS_MSTR_ONLY : LISTS_BOTH);
    BUILD_MPICK_LIST(nullptr, root.get(), start_dir, 0);
    std::fflush(nullptr);
    clear_row(0);
    kit::kit_window_hide(window);
    scr::hide_status();
    delete_field_store();
    return 0;
}

}  // namespace

const char* option_letters(const char* argument) {
    // A lone "/" gives an empty text, not null, and then sets no option.
    if (argument && (argument[0] == '/' || argument[0] == '-')) return argument + 1;
    return nullptr;
}

Options read_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* letters = option_letters(argv[i]);
        if (!letters) continue;
        std::string_view text(letters);
        // The tests run in a fixed order whatever the order of the letters, so "/MC" and "/CM"
        // both end with scan_cfg 0. Across arguments the later one wins: "/M /C" ends with 1.
        if (text.find_first_of("cC") != std::string_view::npos) o.scan_cfg = 1;
        if (text.find_first_of("mM") != std::string_view::npos) o.scan_cfg = 0;
        if (text.find_first_of("nN") != std::string_view::npos) o.no_lists = 1;
    }
    return o;
}

int mpick_main(int argc, char** argv, const char* build_stamp) { return run(argc, argv, build_stamp); }

}  // namespace mpick
