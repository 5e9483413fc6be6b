// Help files on the headless backend, scrolled with every key the help
// window takes, then left with Esc: any file shows or is refused, and the
// screen afterwards is the screen before.
#include <string>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "kit/kit.h"
#include "screenlib/help.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    if (size < 1) return 0;
    dos::init_drives("", qfuzz::workspace());
    qfuzz::write_file("FUZZ.HLP", qfuzz::as_text(data + 1, size - 1));
    // A key read before and one after the help log the screen as it stands.
    kit::kit_test_start("Enter PgDn Down Down End Up PgUp Home PgDn \"x\" Esc Esc Esc Esc Enter Enter");
    scr::reset_help_state();
    scr::set_help_dir("Z:\\");
    kit::kit_read_key();
    int ended = qfuzz::run_guarded([&] { scr::show_help("FUZZ.HLP", data[0] & 1); });
    if (ended == -1000) {
        kit::kit_read_key();
        std::string log = kit::kit_test_log();
        size_t first = log.find('\n');
        size_t last = log.rfind("== screen ");
        size_t last_end = last == std::string::npos ? std::string::npos : log.find('\n', last);
        size_t second = log.find("== ", first);
        if (first == std::string::npos || last_end == std::string::npos || second == std::string::npos)
            qfuzz::property_failed("screens not logged");
        if (log.substr(first, second - first) != log.substr(last_end))
            qfuzz::property_failed("the help left the screen changed");
    }
    scr::reset_help_state();
    kit::kit_end();
    return 0;
}
