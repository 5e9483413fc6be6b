// kitdemo: a bordered window of the kit with the library's bottom row on it:
// a message that waits for Esc, a yes/no question and a key line, in the
// colours of the OL-SETUP.CFG of a settings directory.
//   kitdemo [settings-directory]     (a DOS path; C:\QPT when none is given)
#include <cstdio>

#include "common/program_exit.h"
#include "kit/kit.h"
#include "screenlib/colors.h"
#include "screenlib/keyline.h"
#include "screenlib/messages.h"
#include "screenlib/setup.h"

using namespace kit;

namespace {

char show(int argc, char** argv) {
    kit_start();
    scr::ScreenLife life(scr::ScreenLife::AtOtherEnds::give_terminal_back);
    scr::load_colors("OL-SETUP.CFG", argc > 1 ? argv[1] : "C:\\QPT");

    KitWindow main_window;
    kit_window_define(main_window, 4, 10, 12, 60, ATTR_LTXT, &KIT_BORDER_DOUBLE);
    main_window.border_attr = ATTR_LBDR;
    kit_window_set_options(main_window, 1, 1);
    kit_window_set_title(main_window, " Kit demo ");
    kit_window_show(main_window);
    main_window.attr = ATTR_LTXTE;
    kit_window_puts(main_window, "\n  A window of the kit\n\n");
    main_window.attr = ATTR_LTXT;
    kit_window_puts(main_window, "  Box lines \xC4\xCD\xB3\xBA, shades \xB0\xB1\xB2, letters \x86\x91\x9B\x94\n");
    main_window.attr = ATTR_LDYNA;
    kit_window_puts(main_window, "  Dynamic text in its active colour");

    scr::msg_continue("Press Esc for the question", scr::MSG_WAIT);
    const char answer = scr::ask_yes_no("Do you like it?") ? 'Y' : 'N';

    main_window.attr = ATTR_LCMD;
    kit_cursor_set(main_window, 8, 2);
    kit_window_printf(main_window, "You answered %c", answer);
    scr::key_help_line("Esc,End the demo,Y,Was yes,N,Was no");
    while (kit_read_key() != KEY_ESC) scr::beep();
    return answer;
}

}  // namespace

int main(int argc, char** argv) {
    return qpt::run_main([&] {
        const char answer = show(argc, argv);  // the terminal is given back
        std::printf("answer=%c\n", answer);
        return 0;
    });
}
