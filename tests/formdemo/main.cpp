// formdemo: a two-page form of the screen library on the kit.
//   formdemo [description-directory]      (a DOS path; C:\QPT2 when none)
// Sets the library up, loads screen 1 of i_scr100.dsc from the directory,
// runs it, shuts the library down and, with the screen given back, prints the
// key that ended the form and each field's value (as UTF-8) on standard
// output. Exit 0; 1 when the screen cannot be loaded.
#include <cstdio>

#include "common/program_exit.h"
#include "kit/codepage.h"
#include "kit/kit.h"
#include "screenlib/colors.h"
#include "screenlib/fields.h"
#include "screenlib/screenfile.h"
#include "screenlib/screenrun.h"
#include "screenlib/setup.h"

namespace {

constexpr int NAME_FIELD = 0;     // upper-cased by the check
constexpr int VERSION_FIELD = 6;  // shown, never edited

int demo(int argc, char** argv) {
    kit::kit_start();
    scr::scr_lib_init(argc > 1 ? argv[1] : "C:\\QPT2");
    scr::load_colors("OL-SETUP.CFG", "C:\\QPT");

    scr::screen_field** table = nullptr;
    int count = 0;
    if (scr::setup_screen(100, 1, table, count) < 0) {
        scr::scr_lib_exit();
        return 1;
    }
    if (count > NAME_FIELD) table[NAME_FIELD]->options |= scr::OPT_UPPER_CASE;
    if (count > VERSION_FIELD) table[VERSION_FIELD]->options |= scr::OPT_DISPLAY_ONLY;

    int key = scr::run_screen(table, 0, count, 0);
    scr::scr_lib_exit();

    std::printf("key=%d\n", key);
    for (int i = 0; i < count; ++i)
        std::printf("field %d=%s\n", i, kit::cp_to_utf8(table[i]->value, kit::kit_code_page()).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return demo(argc, argv);
    } catch (const qpt::ProgramExit& e) {
        kit::kit_end();
        return e.code;
    }
}
