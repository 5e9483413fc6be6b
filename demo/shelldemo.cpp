// A window with a line of text; Alt-X opens the DOS shell, Alt-H the help,
// Esc ends. Each return from the shell and the end append a line to the file
// named by the first argument, so a test can follow the run. With a second
// argument "shell-first" the shell opens once before any screen is drawn,
// after a key check as a banner pause makes.
#include <cstdio>
#include <cstring>

#include "common/program_exit.h"
#include "kit/kit.h"
#include "screenlib/help.h"
#include "screenlib/setup.h"

namespace {

void mark(const char* path, const char* text) {
    if (!path) return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", text);
        std::fclose(f);
    }
}

void run(int argc, char** argv, const char* marks) {
    kit::kit_start();
    scr::ScreenLife life(scr::ScreenLife::AtOtherEnds::give_terminal_back);
    scr::set_help_dir("C:\\QPT2");
    if (argc > 2 && std::strcmp(argv[2], "shell-first") == 0) {
        kit::kit_key_waiting();
        scr::run_dos_shell(nullptr);
        mark(marks, "back from the shell");
    }
    kit::KitWindow w;
    kit::kit_window_define(w, 5, 10, 5, 60, kit::ATTR_LTXT, &kit::KIT_BORDER_DOUBLE);
    kit::kit_window_set_options(w, 1, 1);
    kit::kit_window_set_title(w, " SHELL DEMO ");
    kit::kit_window_show(w);
    kit::kit_window_puts(w, "Alt-X: DOS shell   Alt-H: help   Esc: end");
    kit::kit_cursor_set(w, 2, 7);
    for (;;) {
        int key = kit::kit_read_key();
        if (key == kit::KEY_ESC) break;
        if (key == kit::KEY_ALT_X) {
            scr::run_dos_shell(&w);
            mark(marks, "back from the shell");
        } else if (key == kit::KEY_ALT_H) {
            scr::show_help(nullptr, 1);
            kit::kit_cursor_restore(w);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return qpt::run_main([&] {
        const char* marks = argc > 1 ? argv[1] : nullptr;
        run(argc, argv, marks);  // the terminal is given back
        mark(marks, "end");
        return 0;
    });
}
