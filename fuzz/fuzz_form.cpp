// A fixed two-page form run on the headless backend with a fuzzed key
// sequence (each byte a key: editing keys, moves, resets, lists, help, page
// and ending keys, field characters), the screen run again after every key
// that ends it, as a program would: the values stay within their fields and
// NUL-terminated, a screen ends only with a key its flags and fields let end
// it, F10 hands back only checked values, no page stays marked drawn after
// an end, and every sequence ends by running out of keys (code 99).
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "kit/kit.h"
#include "screenlib/convert.h"
#include "screenlib/fields.h"
#include "screenlib/screenfile.h"
#include "screenlib/screenrun.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"

namespace {

// Page 1: a text (upper case), a number 1..99 with help, a Y/N field, a
// choice list of six with data values (one too many for its rows), a
// right-justified number; page 2: a required text, a float 0..100, a field
// kept on typing and a display-only one.
const char* const kScreen =
    "H,1,1,\"Page one\",0,2,4,14,72\n"
    "F,4,30,12,4,\"abc\",,,,0,0\n"
    "L,4,6,\"Name\"\n"
    "F,6,30,4,1,\"10\",1,99,KEYS.HLP,0,0\n"
    "F,8,30,1,5,\"Y\",,,,0,0\n"
    "F,10,30,8,4,\"\",,,FORM.HLP,0,0\n"
    "W,11,30,6,20,3,3,6,0\n"
    "C,\"Red\",\"R\"\nC,\"Green\",\"G\"\nR,\"GRN\"\nC,\"Blue\",\"B\"\n"
    "C,\"White\",\"W\"\nC,\"Black\",\"K\"\nC,\"Grey\",\"Y\"\n"
    "F,10,50,5,2,\"7\",-5,500,,0,0\n"
    "H,1,2,\"Page two\",1,2,4,14,72\n"
    "F,4,30,10,4,\"\",,,,1,0\n"
    "L,4,6,\"Tag\"\n"
    "F,6,30,8,3,\"2.5\",0,100,,0,0\n"
    "F,8,30,6,4,\"keep\",,,,0,1\n"
    "F,10,30,6,4,\"1.0\",,,,0,0\n";
constexpr int FIELDS = 9;
constexpr int NUMBER_FIELD = 1, YES_NO_FIELD = 2, SHORT_FIELD = 4, REQUIRED_FIELD = 5, RATIO_FIELD = 6;
constexpr int DISPLAY_ONLY_FIELD = 8;

// The keys a byte stands for: everything the editor, the lists and the
// runners act on (the DOS shell aside), and some keys they ignore.
const int kKeys[] = {
    'a',
    'Z',
    '5',
    '0',
    '-',
    '.',
    'y',
    'n',
    ' ',
    'E',
    134,
    155,
    200,
    kit::KEY_TAB,
    kit::KEY_ENTER,
    kit::KEY_SHIFT_TAB,
    kit::KEY_HOME,
    kit::KEY_END,
    kit::KEY_UP,
    kit::KEY_DOWN,
    kit::KEY_LEFT,
    kit::KEY_RIGHT,
    kit::KEY_PGUP,
    kit::KEY_PGDN,
    kit::KEY_INS,
    kit::KEY_DEL,
    kit::KEY_BACKSPACE,
    kit::KEY_CTRL_LEFT,
    kit::KEY_CTRL_RIGHT,
    kit::KEY_CTRL_HOME,
    kit::KEY_CTRL_END,
    kit::KEY_CTRL_ENTER,
    kit::KEY_F10,
    kit::KEY_ESC,
    kit::KEY_F8,
    kit::KEY_F1,
    kit::KEY_ALT_B,
    kit::KEY_ALT_E,
    kit::KEY_ALT_R,
    kit::KEY_ALT_U,
    kit::KEY_ALT_D,
    kit::KEY_ALT_O,
    kit::KEY_ALT_H,
    kit::KEY_ALT_K,
    kit::KEY_ALT_L,
    kit::KEY_ALT_S,
    kit::KEY_ALT_Y,
    kit::KEY_ALT_P,
    kit::KEY_ALT_F,
    kit::KEY_SHIFT_F1,
    kit::KEY_SHIFT_F2,
    kit::KEY_SHIFT_F3,
    kit::KEY_SHIFT_F4,
};
constexpr size_t KEY_KINDS = sizeof kKeys / sizeof kKeys[0];
constexpr size_t MAX_KEYS = 400;  // each key logs a screen: keep an input quick

// The run's flags and the fields' ending bits from the first two bytes.
struct Setup {
    int flags = 0;
    int start = 0;
    std::uint16_t end_options = 0;
    std::uint16_t state = 0;
};

Setup setup_of(uint8_t a, uint8_t b) {
    Setup s;
    const int flag_bits[] = {scr::RS_DEFAULTS, scr::RS_KEEP_AFTER_F10, scr::RS_RETURN_PAGE_KEYS, scr::RS_KEEP_AFTER_ESC,
                             scr::RS_NO_EXTRA_CHECK};
    for (int i = 0; i < 5; ++i)
        if (a & (1 << i)) s.flags |= flag_bits[i];
    s.start = (a >> 5) % FIELDS;
    if (b & 1) s.end_options |= scr::OPT_END_ALT_L | scr::OPT_END_ALT_P;
    if (b & 2) s.state |= scr::ST_END_ALT_F | scr::ST_END_SHIFT_F2;
    if (b & 4) s.state |= scr::ST_ENTER_IS_F10;
    if (b & 8) s.state |= scr::ST_OPEN_CHOICES;
    if (b & 16) s.state |= scr::ST_ESC_AFTER_LIST;
    return s;
}

std::string script_of(const uint8_t* data, size_t size) {
    std::string keys;
    for (size_t i = 0; i < size && i < MAX_KEYS; ++i) keys += "#" + std::to_string(kKeys[data[i] % KEY_KINDS]) + " ";
    return keys;
}

bool terminated(const char* text, int width) { return text && std::memchr(text, '\0', static_cast<size_t>(width) + 1); }

void check_texts(scr::screen_field** table) {
    for (int i = 0; i < FIELDS; ++i) {
        const scr::screen_field& f = *table[i];
        if (!terminated(f.value, f.width) || !terminated(f.edit, f.width) || !terminated(f.original, f.width) ||
            !terminated(f.default_text, f.width))
            qfuzz::property_failed("a text runs past its field");
    }
}

bool ends_with(int key, const Setup& s) {
    switch (key) {
    case kit::KEY_F10:
    case kit::KEY_ESC: return true;
    case kit::KEY_PGUP:
    case kit::KEY_PGDN: return s.flags & scr::RS_RETURN_PAGE_KEYS;
    case kit::KEY_ALT_L:
    case kit::KEY_ALT_P: return s.end_options != 0;
    case kit::KEY_ALT_F:
    case kit::KEY_SHIFT_F2: return s.state & scr::ST_END_ALT_F;
    default: return false;
    }
}

// After F10 every field holds a value its checks take.
void check_after_f10(scr::screen_field** table) {
    const scr::screen_field& number = *table[NUMBER_FIELD];
    if (!scr::is_blank_text(number.value) && (number.number.as_long < 1 || number.number.as_long > 99))
        qfuzz::property_failed("F10 with a number outside its limits");
    const scr::screen_field& small = *table[SHORT_FIELD];
    if (!scr::is_blank_text(small.value) && (small.number.as_short < -5 || small.number.as_short > 500))
        qfuzz::property_failed("F10 with a short number outside its limits");
    const scr::screen_field& ratio = *table[RATIO_FIELD];
    if (!scr::is_blank_text(ratio.value) && (ratio.number.as_double < 0 || ratio.number.as_double > 100))
        qfuzz::property_failed("F10 with a ratio outside its limits");
    const char* yn = table[YES_NO_FIELD]->value;
    if (!scr::is_blank_text(yn) && std::strcmp(yn, "Y") != 0 && std::strcmp(yn, "N") != 0)
        qfuzz::property_failed("F10 with a Y/N field that is neither");
    if (scr::is_blank_text(table[REQUIRED_FIELD]->value)) qfuzz::property_failed("F10 with a blank required field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    if (size < 2) return 0;
    dos::init_drives("", qfuzz::workspace());
    qfuzz::write_file("I_SCR100.DSC", kScreen);
    qfuzz::write_file("KEYS.HLP", "The keys\r\nof a form\r\n");
    const Setup s = setup_of(data[0], data[1]);

    scr::reset_library();
    kit::kit_test_start(script_of(data + 2, size - 2));
    scr::screen_field** table = nullptr;
    int count = 0;
    int code = qfuzz::run_guarded([&] {
        scr::scr_lib_init("Z:\\");
        if (scr::setup_screen(100, 1, table, count) != scr::SCREEN_LOADED || count != FIELDS)
            qfuzz::property_failed("the fixed screen does not load");
        table[0]->options |= scr::OPT_UPPER_CASE;
        table[DISPLAY_ONLY_FIELD]->options |= scr::OPT_DISPLAY_ONLY;
        for (int i = 0; i < FIELDS; ++i) {
            table[i]->options |= s.end_options;
            table[i]->state |= s.state;
        }
        // Every run reads at least one key, so the script runs out before this.
        for (size_t runs = 0; runs <= MAX_KEYS + 1; ++runs) {
            int key = scr::run_screen(table, s.start, count, s.flags);
            check_texts(table);
            if (!ends_with(key, s)) qfuzz::property_failed("the screen ended with a key it does not return");
            if (key == kit::KEY_F10) check_after_f10(table);
            if (key != kit::KEY_PGUP && key != kit::KEY_PGDN)
                for (int i = 0; i < FIELDS; ++i)
                    if (table[i]->state & scr::ST_PAGE_DRAWN) qfuzz::property_failed("a page still marked drawn");
        }
        qfuzz::property_failed("the screen ran on without reading keys");
    });
    if (code != 99) qfuzz::property_failed("the run did not end by running out of keys");
    check_texts(table);
    struct stat st;
    if (scr::scr_lib_exit() != 0 || ::stat("STRINGS.KVT", &st) == 0) qfuzz::property_failed("the store was left");
    scr::reset_library();
    return 0;
}
