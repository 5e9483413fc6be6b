// Help files on the headless backend, scrolled with every key the help
// window takes, then left with Esc: any file shows or is refused, and the
// screen afterwards is the screen before.
#include <string>
#include <vector>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "kit/kit.h"
#include "screenlib/help.h"
#include "screenlib/state.h"
#include "tests/support/screenlog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    if (size < 1) return 0;
    dos::init_drives("", qfuzz::workspace());
    qfuzz::write_file("FUZZ.HLP", qfuzz::as_text(data + 1, size - 1));
    // A key read before and one after the help log the screen as it stands.
    kit::kit_test_start("Enter PgDn Down Down End Up PgUp Home PgDn \"x\" Esc Esc Esc Esc Enter Enter");
    scr::reset_library();
    scr::set_help_dir("Z:\\");
    kit::kit_read_key();
    int ended = qfuzz::run_guarded([&] { scr::show_help("FUZZ.HLP", data[0] & 1); });
    if (ended == -1000) {
        kit::kit_read_key();
        const std::vector<screenlog::Screen> shots = screenlog::parse(kit::kit_test_log()).screens();
        if (shots.size() < 2) qfuzz::property_failed("screens not logged");
        if (shots.front().rows != shots.back().rows || shots.front().attrs != shots.back().attrs)
            qfuzz::property_failed("the help left the screen changed");
    }
    scr::reset_library();
    kit::kit_end();
    return 0;
}
