#include "plotq/program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/banner.h"
#include "common/program_exit.h"
#include "dos/drives.h"
#include "dos/exec.h"
#include "dos/files.h"
#include "kit/kit.h"
#include "plotq/menu.h"
#include "plotq/run.h"
#include "plotq/traps.h"
#include "screenlib/filelist.h"
#include "screenlib/messages.h"
#include "screenlib/screenfile.h"
#include "screenlib/screenrun.h"
#include "screenlib/selector.h"
#include "screenlib/setup.h"

namespace plotq {
namespace {

constexpr int ECHO_ATTR = kit::ATTR_LDYNI;

kit::KitWindow& whole() { return kit::kit_whole_screen(); }

// Frees the selector's list when it goes, whatever road leaves.
struct FileList {
    scr::file_node* head = nullptr;
    ~FileList() { scr::free_file_list(&head); }
};

void not_found(const std::string& path) {
    std::string text = " File not found  " + path;
    scr::msg_continue(text.c_str(), 0);
}

// The set-up file from the menu, or the form of screen 1. false: the
// operator left the menu (or the screen could not be set up).
bool choose_setup_file(std::string& setup) {
    // Each turn sets up screen 1 again before the menu is shown, so Esc in the form or a missing
    // file from the table comes back to a fresh menu.
    for (;;) {
        scr::screen_field** table = nullptr;
        int count = 0;
        if (scr::setup_screen(PLOTQ_SCREEN_FILE, 1, table, count) < 0) return false;
        int choice = show_menu(0, MENU_KEEP);
        if (choice == kit::KEY_ESC) {
            kit::kit_window_clear(whole());
            return false;
        }
        // A to D pick entries 0 to 3 of the table; a later letter falls through to the form, where
        // the operator types the name.
        if (choice >= 'A' && choice <= 'D') {
            setup = setup_file_table[static_cast<size_t>(choice - 'A')];
            if (dos::exists(setup)) return true;
            not_found(setup);
            continue;
        }
        // A name that does not exist keeps the operator in the form, and Esc leaves it for the
        // menu.
        for (;;) {
            int key = scr::run_screen(table, 0, 1, scr::RS_DEFAULTS | scr::RS_KEEP_AFTER_F10 | scr::RS_NO_TITLE);
            if (key == kit::KEY_ESC) break;
            setup = table[0]->value;
            if (dos::exists(setup)) return true;
            not_found(setup);
        }
    }
}

// Reads keys until Y, N (either case) or Esc; other keys, extended ones
// included, are ignored.
int read_answer() {
    for (;;) {
        int key = kit::kit_read_key();
        if (key == 'y' || key == 'Y') return 'Y';
        if (key == 'n' || key == 'N') return 'N';
        if (key == kit::KEY_ESC) return key;
    }
}

void echo(int row, int col, const char* answer) {
    whole().attr = ECHO_ATTR;
    whole().options &= ~kit::KIT_WOPT_CLEAR_EOL;
    kit::kit_window_write_at(whole(), row, col, answer);
    // The attribute goes back to 0 for later writers on this shared window, but the option bit
    // stays cleared.
    whole().attr = 0;
}

// Shows screen 2 or 3 without editing; false when it cannot be set up.
bool show_option_screen(int screen) {
    scr::screen_field** table = nullptr;
    int count = 0;
    if (scr::setup_screen(PLOTQ_SCREEN_FILE, screen, table, count) < 0) return false;
    scr::redisplay_screen(table, 0, 0);
    return true;
}

// print_option holds the answer only with chosen; back means Esc at the first question, failed a
// screen that could not be set up.
enum class Options { chosen, back, failed };

// The two option questions: print_option 1 after N, 2 after Y and N, 3
// after Y and Y; back: Esc on the first.
Options ask_options(int& print_option) {
    for (;;) {
        print_option = PRINT_PLAIN;
        kit::kit_window_clear(whole());
        if (!show_option_screen(2)) return Options::failed;
        kit::kit_cursor_set(whole(), 8, 66);
        int first = read_answer();
        if (first == kit::KEY_ESC) return Options::back;
        if (first == 'N') {
            echo(8, 66, "N");
            return Options::chosen;
        }
        if (!show_option_screen(3)) return Options::failed;
        // Written after screen 3 is drawn, so that the drawing cannot cover it.
        echo(8, 66, "Y");
        kit::kit_cursor_set(whole(), 14, 72);
        int second = read_answer();
        // Esc here asks the first question again instead of leaving.
        if (second == kit::KEY_ESC) continue;
        echo(14, 72, second == 'Y' ? "Y" : "N");
        // N alone gives PRINT_PLAIN, Y then N gives PRINT_S, and Y twice gives PRINT_SD.
        print_option = second == 'Y' ? PRINT_SD : PRINT_S;
        return Options::chosen;
    }
}

std::vector<QueuedFile> queued_files(const scr::file_node* head) {
    std::vector<QueuedFile> files;
    std::string dir;
    for (const scr::file_node* n = head; n; n = n->next) {
        // A node without dir_text belongs to the last directory named before it: nodes (X, a),
        // (none, b), (Y, c) give X a, X b, Y c.
        if (n->dir_text) dir = n->dir_text.get();
        files.push_back({dir, n->name});
    }
    return files;
}

// From the menu to the end of the run: set-up file, current directory,
// file selection, options, queue and run. Returns for the program's end.
void run_plotq(QueueRun& run) {
    for (;;) {
        std::string setup;
        if (!choose_setup_file(setup)) return;

        const std::string cwd = dos::get_cwd();
        if (cwd.size() > CWD_LIMIT) {
            kit::kit_window_write_at(whole(), 23, 1, "Current directory too name long");
            scr::msg_continue("Limit is 59 characters", 0);
            return;
        }

        for (;;) {
            FileList list;
            int result =
                scr::scr_get_pf_lst(&list.head, cwd.c_str(), "DBF", "Select files to be plotted", 0, 8, 0, 3, -1, 0);
            if (result == scr::RESULT_NO_MEMORY) scr::msg_continue("Out of RAM memory", 0);
            if (result == kit::KEY_ESC) break;  // back to the menu

            int print_option = PRINT_PLAIN;
            if (list.head) {
                Options o = ask_options(print_option);
                if (o == Options::failed) return;
                if (o == Options::back) continue;
            }
            std::vector<QueuedFile> files = queued_files(list.head);
            scr::free_file_list(&list.head);
            if (write_queue(run, files, print_option)) {
                RunWorld world = real_world();
                run_queue(run, setup, world);
            }
            return;
        }
    }
}

// The hand-over at the end of a menu call: HUB in place of this program.
void return_to_menu() {
    std::string host;
    // Flushed first because output still buffered would be lost when another program takes this
    // one's place.
    std::fflush(stdout);
    std::fflush(stderr);
    if (dos::resolve(HUB_PATH, host)) dos::replace_program(host, {"HUB", "util"});
    // Reached when HUB_PATH does not resolve or replace_program comes back.
    std::printf("\a\n\n\nNot enough memory to return to menu");
    std::fflush(stdout);
}

}  // namespace

int plotq_main(int argc, char** argv, const char* build_stamp) {
    const bool menu_call = argc > 1 && argv[1][0] == '#';
    if (set_signals() != 0) abort_with_message("Unable to set signals", EXIT_ABORTED);
    kit::kit_start();
    {
        // Settings and terminal are checked before the banner, its pause and
        // the store; every end gives the terminal back.
        scr::ScreenLife life(scr::ScreenLife::AtOtherEnds::give_terminal_back);
        qpt::show_version_banner(qpt::kPlotqBanner, "PLOTQ", build_stamp);
        scr::scr_lib_init(DESC_DIR);
        load_menu_file(DESC_DIR, PLOTQ_MENU_FILE);

        QueueRun run;
        run_plotq(run);

        // The end: the screen shown, the skip file gone, the library shut
        // down; the terminal is given back as the owner goes.
        kit::kit_window_show(whole());
        end_queue(run);
        kit::kit_cursor_set(whole(), 0, 0);
        scr::scr_lib_exit();
        // Nothing was plotted: an error end, with no hand-over to the menu.
        if (run.queue_failed) return EXIT_QUEUE_NOT_WRITTEN;
    }
    if (menu_call) return_to_menu();
    return 0;
}

}  // namespace plotq
