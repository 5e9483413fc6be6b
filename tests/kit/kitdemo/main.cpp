// kitdemo: a bordered window, a message on the bottom line and a yes/no
// question drawn with the kit, in the colours of a settings file.
//   kitdemo [settings-file]
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/program_exit.h"
#include "kit/kit.h"

using namespace kit;

namespace {

// A small reader of the current colour keys (KEY = fg ON bg), enough for the
// demo; the library has the full one.
void load_demo_colors(const char* path) {
    // The numbers are attribute codes, not colours: kit_attribute_byte gives the colour byte
    // behind a code. The windows in demo name the same codes, so a changed byte shows up wherever
    // its code is drawn.
    static const std::pair<const char*, int> keys[] = {
        {"LTXT", 43}, {"LTXTA", 50}, {"LTXTE", 51}, {"LBDR", 42}, {"LCMD", 44},
        {"LMSG", 45}, {"LDYNI", 46}, {"LDYNA", 47}, {"LDYNIS", 48}, {"LDYNAS", 49},
    };
    // The position in this list is the four-bit colour value, so the order must stay: "blue" is 1
    // and "white" is 15.
    static const char* names[] = {"black", "blue", "green", "cyan", "red", "magenta",
                                  "brown", "gray", "dark-gray", "light-blue", "light-green",
                                  "light-cyan", "light-red", "light-magenta", "yellow", "white"};
    // Takes the word by value because it is lowercased in place. An unknown or empty word gives
    // -1, which the caller reads as "leave this half alone".
    auto colour = [](std::string w) {
        for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (int i = 0; i < 16; ++i)
            if (w == names[i]) return i;
        return -1;
    };
    // If the file cannot be opened the loop never runs and the current colours stay.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';') continue;
        std::istringstream words(line);
        std::string key, eq, fg, on, bg;
        // Words are split at blanks only, so the = must stand alone: "LTXT=white ON blue" is
        // skipped. A short line leaves the last words empty, so "LTXT = white" changes just the
        // foreground.
        words >> key >> eq >> fg >> on >> bg;
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (eq != "=") continue;
        for (auto [k, code] : keys) {
            if (key != k) continue;
            int f = colour(fg), b = colour(bg);
            uint8_t byte = kit_attribute_byte(code);
            // Foreground is the low half of the byte and background the high half. With 0x1F and
            // "yellow ON red", f = 14 gives 0x1E, then b = 4 gives 0x4E.
            if (f >= 0) byte = static_cast<uint8_t>((byte & 0xF0) | f);
            if (b >= 0) byte = static_cast<uint8_t>((byte & 0x0F) | (b << 4));
            kit_set_attribute_byte(code, byte);
        }
    }
}

void bottom_line(KitWindow& w, const char* text) {
    // The same window is passed for every message, so it is defined on the first call only. It is
    // one row high on the last screen row, from column 1 to the right edge.
    if (!w.defined) {
        kit_window_define(w, kit_screen_rows() - 1, 1, 1, kit_screen_cols() - 1, 45, nullptr);
        w.options |= KIT_WOPT_CURSOR_FOLLOWS;
    }
    w.attr = 45;
    kit_window_show(w);
    // Puts the text at the left edge again, whatever the message before left as the cursor
    // position.
    w.cursor_col = 0;
    kit_window_puts(w, text);
}

int demo(int argc, char** argv) {
    kit_start();
    // Done before any window is shown, so the first drawing already has the file's colours.
    if (argc > 1) load_demo_colors(argv[1]);

    KitWindow main_window;
    kit_window_define(main_window, 4, 10, 12, 60, 43, &KIT_BORDER_DOUBLE);
    main_window.border_attr = 42;
    kit_window_set_options(main_window, 1, 1);
    kit_window_set_title(main_window, " Kit demo ");
    kit_window_show(main_window);
    main_window.attr = 51;
    kit_window_puts(main_window, "\n  A window of the kit\n\n");
    main_window.attr = 43;
    kit_window_puts(main_window, "  Box lines \xC4\xCD\xB3\xBA, shades \xB0\xB1\xB2, letters \x86\x91\x9B\x94\n");
    main_window.attr = 47;
    kit_window_puts(main_window, "  Dynamic text in its active colour");

    KitWindow line;
    bottom_line(line, "Press any key for the question");
    kit_read_key();
    kit_window_hide(line);

    bottom_line(line, "Do you like it? (Y/N) ");
    int key;
    // Other keys are dropped while the question stays up. Leaving the loop means key is one of
    // four letters, which makes the toupper and the cast to char below well defined.
    do {
        key = kit_read_key();
    } while (key != 'y' && key != 'Y' && key != 'n' && key != 'N');
    kit_window_hide(line);
    char answer = static_cast<char>(std::toupper(key));

    main_window.attr = 44;
    kit_cursor_set(main_window, 8, 2);
    kit_window_printf(main_window, "You answered %c", answer);
    bottom_line(line, "ESC to end");
    while (kit_read_key() != KEY_ESC) kit_tone(250, 10);
    // The kit is ended before the printf, so the answer is written after the kit's screen is
    // finished with.
    kit_end();
    std::printf("answer=%c\n", answer);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return demo(argc, argv);
    } catch (const qpt::ProgramExit& e) {
        // A ProgramExit thrown inside demo skips the kit_end there, so the kit is ended here
        // before its code becomes the exit status.
        kit_end();
        return e.code;
    }
}
