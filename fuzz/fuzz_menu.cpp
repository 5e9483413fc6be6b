// Menu files: any file in a drive C of its own is taken or refused with one
// of the loader's fatal messages and exit code 1. A taken file's menus hold
// together (choices counted as read, each on its row and column, texts and
// names within a line, letter files for 2 to 20 choices), and each menu is
// shown and run (help key, a move, Enter) to a letter among its choices, Esc,
// or the fatal message for a menu that cannot be shown.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "kit/kit.h"
#include "kit/testing.h"
#include "plotq/menu.h"
#include "screenlib/state.h"
#include "tests/support/screenlog.h"

namespace {

// The message on the bottom row of the last screen logged.
std::string last_message() {
    const std::vector<screenlog::Screen> shots = screenlog::parse(kit::kit_test_log()).screens();
    return shots.empty() ? std::string() : shots.back().rows.at(24);
}

// The message starts in column 1; column 0 may hold whatever a menu drew there.
bool message_is_one_of(const std::string& row, std::initializer_list<const char*> starts) {
    size_t col1 = 1;
    while (col1 < row.size() && (static_cast<unsigned char>(row[col1]) & 0xC0) == 0x80) ++col1;
    for (const char* s : starts)
        if (row.compare(col1, std::strlen(s), s) == 0) return true;
    return false;
}

void check_menu(const plotq::menu_record& m) {
    if (m.has_title != !m.title.empty()) qfuzz::property_failed("title flag and text disagree");
    if (m.has_help_name != !m.help_name.empty()) qfuzz::property_failed("help flag and name disagree");
    if (m.help_name.find_first_of(" \t\r\n") != std::string::npos) qfuzz::property_failed("help name not one word");
    if (m.title.size() > plotq::MENU_LINE_MAX || m.help_name.size() > plotq::MENU_LINE_MAX)
        qfuzz::property_failed("a text longer than a line");
    if (m.choice_count > m.items.size()) qfuzz::property_failed("more choices than items");
    for (size_t i = 0; i < m.items.size(); ++i) {
        const plotq::menu_item& item = m.items[i];
        if (item.text.size() > plotq::MENU_LINE_MAX) qfuzz::property_failed("an item longer than a line");
        if (i >= m.choice_count) continue;
        if (item.row != static_cast<std::int16_t>(m.first_choice_row + static_cast<int>(i)) ||
            item.col != static_cast<std::int16_t>(m.choice_col + 2))
            qfuzz::property_failed("a choice off its place");
    }
}

void check_letter_files() {
    const auto& files = plotq::menu_state().choice_letter_files;
    for (int n = plotq::MENU_MIN_CHOICES; n <= plotq::MENU_MAX_CHOICES; ++n) {
        const kit::KitMemFile* mf = files[static_cast<size_t>(n - plotq::MENU_MIN_CHOICES)];
        if (!mf || mf->rows != n) qfuzz::property_failed("letter file missing or of the wrong size");
        for (int k = 0; k < n; ++k)
            if (mf->text[static_cast<size_t>(k)] != std::string(1, static_cast<char>('A' + k)))
                qfuzz::property_failed("wrong letter");
    }
}

// Shows one menu; its result is a choice letter, Esc, or a fatal end.
void run_menu(int number, unsigned flags) {
    const plotq::menu_record& m = *plotq::menu_state().menu_table[static_cast<size_t>(number)];
    const int count = m.choice_count;
    kit::kit_test_start("AltH Esc Down Enter Esc Esc Esc Esc");
    int result = 0;
    int code = qfuzz::run_guarded([&] { result = plotq::show_menu(number, flags); });
    if (code == -1000) {
        if (count < plotq::MENU_MIN_CHOICES || count > plotq::MENU_MAX_CHOICES)
            qfuzz::property_failed("a menu shown with a choice count out of range");
        if (result != 27 && (result < 'A' || result >= 'A' + count)) qfuzz::property_failed("result not a choice");
        return;
    }
    if (code != 1) qfuzz::property_failed("show_menu ended with a code other than 1");
    if (!message_is_one_of(last_message(), {"Menu Choice Count Out of Range", "Out of memory in menu definition"}))
        qfuzz::property_failed("show_menu ended without its message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    static const bool made = [] {
        std::filesystem::create_directories(qfuzz::workspace() + "/QPT2");
        return true;
    }();
    (void)made;
    if (size < 1) return 0;
    // The first byte picks show_menu's flags; the rest is the file.
    const unsigned flags = data[0] & (plotq::MENU_KEEP | plotq::MENU_NOBORDER);
    dos::init_drives("C=" + qfuzz::workspace(), qfuzz::workspace());
    qfuzz::write_file(qfuzz::workspace() + "/QPT2/M_SCR102.DSC", qfuzz::as_text(data + 1, size - 1));

    scr::reset_library();
    plotq::reset_menu_state();
    kit::kit_test_start("Esc Esc Esc Esc");
    int code = qfuzz::run_guarded([] { plotq::load_menu_file("c:/QPT2", 102); });
    if (code != -1000) {
        if (code != 1) qfuzz::property_failed("a refused file ended with a code other than 1");
        if (!message_is_one_of(last_message(), {"Unexpected End of File - ", "Unexpected EOF - Line ",
                                                "Err In Hdr Field - Line ", "Short Err (", "Memory Allocation Error"}))
            qfuzz::property_failed("a refused file without the loader's message");
    } else {
        check_letter_files();
        for (int n = 0; n < plotq::MENU_TABLE_SIZE; ++n) {
            if (!plotq::menu_state().menu_table[static_cast<size_t>(n)]) continue;
            check_menu(*plotq::menu_state().menu_table[static_cast<size_t>(n)]);
            run_menu(n, flags);
        }
    }
    plotq::reset_menu_state();
    scr::reset_library();
    kit::kit_end();
    return 0;
}
