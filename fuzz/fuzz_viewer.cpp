// The text-file viewer on the headless backend: a file of any bytes (the
// first input byte picks the scroll bars), scrolled every way and left with
// Esc. Any file is shown or refused as a model of the pre-scan and the text
// read says; a shown file carries its counts in the border; and afterwards
// the screen is blank with the status line gone.
#include <algorithm>
#include <cstdint>
#include <string>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "kit/kit.h"
#include "screenlib/messages.h"
#include "screenlib/state.h"
#include "screenlib/viewer.h"

namespace {

struct Expected {
    long long lines = 0;     // line feeds
    long long columns = 0;   // widest counted line, capped at the kit's widest row
    int result = 0;
};

// What the viewer must do with the bytes: the pre-scan counts line feeds and
// widths on the raw bytes; the read (text mode) stops at a Ctrl-Z, so fewer
// rows than counted are a refusal.
Expected model(std::string_view text) {
    Expected e;
    long long column = 0;
    for (char c : text) {
        if (c == '\n') {
            ++e.lines;
            e.columns = std::max(e.columns, column);
            column = 0;
        } else if (c == '\t') {
            column = column + 9 - column % 8;
        } else {
            ++column;
        }
    }
    e.columns = std::min<long long>(e.columns, scr::VIEWER_MAX_COLUMNS);
    if (e.lines > scr::VIEWER_MAX_LINES) {
        e.result = scr::VIEWER_NO_MEMORY;
        return e;
    }
    if (e.lines < 1 || e.columns < 1) {
        e.result = -1;
        return e;
    }
    const std::string_view read = text.substr(0, text.find('\x1a'));
    long long rows = std::count(read.begin(), read.end(), '\n');
    const std::string_view rest = read.substr(read.rfind('\n') + 1);
    if (rest.find_first_not_of('\r') != std::string_view::npos) ++rows;   // a last line without a line feed
    e.result = rows < e.lines ? -1 : kit::KEY_ESC;
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    if (size < 1) return 0;
    dos::init_drives("", qfuzz::workspace());
    const std::string_view text = qfuzz::as_text(data + 1, size - 1);
    qfuzz::write_file("FUZZ.TXT", text);
    scr::reset_library();
    kit::kit_test_start("PgDn Down End Up PgUp Right F2 F4 F1 Left F3 Home PgDn Down F4 Esc");
    int result = 0;
    const int ended = qfuzz::run_guarded([&] { result = scr::show_text_file("Z:\\FUZZ.TXT", "Fuzz", data[0] & 3); });
    if (ended != -1000) qfuzz::property_failed("the viewer ended the program");

    const Expected want = model(text);
    if (result != want.result) qfuzz::property_failed("shown or refused against the model");
    const std::string log = kit::kit_test_log();
    if (result < 0 && !log.empty()) qfuzz::property_failed("a refused file waited for a key");
    if (result == kit::KEY_ESC) {
        // The first screen's window border holds the counts, in its corners.
        const std::string lines = "\u250c" + std::to_string(want.lines) + " Lines";
        const std::string columns = std::to_string(want.columns) + " Columns\u2510";
        const std::string first = log.substr(0, log.find("== screen ", 1));
        if (first.find(lines) == std::string::npos || first.find(columns) == std::string::npos)
            qfuzz::property_failed("the counts are not in the border");
    }
    for (int r = 0; r < 25; ++r)
        if (kit::kit_screen_row_text(r) != std::string(80, ' ')) qfuzz::property_failed("the screen is not left blank");
    if (scr::message_state().status.shown) qfuzz::property_failed("the status text stayed");

    scr::reset_library();
    kit::kit_end();
    return 0;
}
