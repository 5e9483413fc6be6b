// The records of a loaded screen: its input fields with their texts, limits,
// labels and choice lists, and the option and state bits that programs and
// the runners set on a field.
//
// The five texts of a field (value, edit, default, original, spare) are fixed
// buffers of width + 1 bytes: programs read and write them between
// setup_screen and run_screen, and the field-value store saves the value
// buffer's first width bytes as they stand.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/windows.h"

namespace scr {

// Limits of a screen and its description file.
constexpr int MAX_PAGES = 8;            // pages of one screen
constexpr int MAX_SCREEN_FIELDS = 192;  // fields over all cached screens, and of one screen
constexpr int MAX_CHOICES = 1000;       // choices of one W line
constexpr int MAX_DATA_WIDTH = 76;      // data-value and reserved width of a W line
constexpr int DSC_TEXT_MAX = 80;        // a quoted token with its quotes
constexpr int HELP_NAME_MAX = 12;       // a field's help file name

// Field types.
constexpr int FIELD_LONG = 1;    // signed 32-bit integer
constexpr int FIELD_SHORT = 2;   // signed 16-bit integer
constexpr int FIELD_DOUBLE = 3;  // floating point
constexpr int FIELD_TEXT = 4;
constexpr int FIELD_YES_NO = 5;

// Colours of fields, lists and pages (kit/color_roles.h): borders LBDR,
// labels, titles and list texts LTXT, a list's data values LCMD, field
// windows LDYNI, the highlighted text of a list without data LTXTA; the
// highlighted row's data value is drawn in code 16.
constexpr int ATTR_DATA_SELECTED = 16;

// Option bits (screen_field::options). The reader sets only the first four
// it finds in the file and clears the rest; programs set the others after
// setup_screen, and a cached screen keeps them.
constexpr std::uint16_t OPT_REQUIRED = 0x0001;
constexpr std::uint16_t OPT_HAS_LOW = 0x0002;
constexpr std::uint16_t OPT_HAS_HIGH = 0x0004;
constexpr std::uint16_t OPT_KEEP_ON_TYPING = 0x0008;
constexpr std::uint16_t OPT_MESSAGE_PENDING = 0x0010;
constexpr std::uint16_t OPT_END_ALT_L = 0x0020;
constexpr std::uint16_t OPT_END_ALT_S = 0x0040;
constexpr std::uint16_t OPT_END_ALT_Y = 0x0080;
constexpr std::uint16_t OPT_END_ALT_P = 0x0100;
constexpr std::uint16_t OPT_EDIT_RIGHT = 0x0200;
constexpr std::uint16_t OPT_VALUE_RIGHT = 0x0400;
constexpr std::uint16_t OPT_EDIT_KEEP_LEADING = 0x0800;
constexpr std::uint16_t OPT_VALUE_KEEP_LEADING = 0x1000;
constexpr std::uint16_t OPT_UPPER_CASE = 0x2000;
constexpr std::uint16_t OPT_FULL_WIDTH = 0x4000;
constexpr std::uint16_t OPT_DISPLAY_ONLY = 0x8000;

// State bits (screen_field::state).
constexpr std::uint16_t ST_OPEN_CHOICES = 0x0001;
constexpr std::uint16_t ST_ENTER_IS_F10 = 0x0002;
constexpr std::uint16_t ST_ESC_AFTER_LIST = 0x0004;
constexpr std::uint16_t ST_NO_KEY_HELP = 0x0008;
constexpr std::uint16_t ST_END_ALT_F = 0x0010;
constexpr std::uint16_t ST_END_SHIFT_F1 = 0x0020;
constexpr std::uint16_t ST_END_SHIFT_F2 = 0x0040;
constexpr std::uint16_t ST_END_SHIFT_F3 = 0x0080;
constexpr std::uint16_t ST_END_SHIFT_F4 = 0x0100;
constexpr std::uint16_t ST_NO_SAVE = 0x2000;     // on a screen's first field
constexpr std::uint16_t ST_PAGE_DRAWN = 0x4000;  // on a page's first field
constexpr std::uint16_t ST_CHANGED = 0x8000;

// One fixed label of a page (an L line), in a list on the page's first field.
struct field_label {
    std::string text;
    std::int16_t row = 0;
    std::int16_t col = 0;
    std::unique_ptr<field_label> next;
    ~field_label();  // unlinks the rest of the list without deep recursion
};

// One accepted data value of a choice: the C line's first, then its R lines.
struct data_value {
    std::string text;
    std::unique_ptr<data_value> next;
    ~data_value();
};

// A field's choice list (a W line and its C and R lines).
struct choice_window {
    kit::KitWindow window;                               // bordered; its outer rectangle is the W line's
    std::int16_t data_width = 0;                         // 0: the choices carry no data values
    std::int16_t reserved_width = 0;                     // stored, not used
    std::int16_t count = 0;                              // choices the W line announced
    std::int16_t chosen = -1;                            // the chosen choice, -1 for none
    std::uint8_t free = 0;                               // a text that is no choice is accepted
    std::uint8_t filled = 0;                             // a C line has come
    std::vector<std::optional<std::string>> texts;       // count entries; none until its C line
    std::vector<std::unique_ptr<data_value>> data;       // count list heads
    std::vector<std::optional<std::string>> help_names;  // empty, or count per-choice help files
};

// The choice text of choice i, or nullptr when its C line never came.
const char* choice_text(const choice_window& cw, int i);
// The first data value of choice i, or nullptr.
const char* first_data_value(const choice_window& cw, int i);

template <class T>
struct limit_pair {
    T low;
    T high;
};

// The converted number check_field leaves: by type, as_long (1), as_short
// (2, and 1/0 for Y/N), as_double (3).
union field_number {
    std::int32_t as_long;
    std::int16_t as_short;
    double as_double;
};

union field_limits {
    limit_pair<std::int32_t> l;
    limit_pair<std::int16_t> s;
    limit_pair<double> d;
};

struct screen_field;
// An extra check of a field: 0 refuses it.
using field_check_routine = int (*)(screen_field&);

// One input field of a loaded screen (an F line). The records are made once
// per slot with their window and reused by the screens that take the slot.
struct screen_field {
    std::uint16_t options = 0;
    std::uint16_t state = 0;
    std::int16_t type = 0;
    std::int16_t width = 0;
    field_number number{};
    // Each of width + 1 bytes, in the one text block below.
    char* value = nullptr;         // current value
    char* edit = nullptr;          // the editor's working copy
    char* default_text = nullptr;  // the default padded with blanks to the width
    char* original = nullptr;      // the value at the start of the last run_screen
    char* spare = nullptr;         // blanks, not used
    char* help_name = nullptr;     // up to 12 characters; "" for none
    field_limits limits{};
    const char* message = nullptr;        // shown when OPT_MESSAGE_PENDING is set
    std::unique_ptr<field_label> labels;  // on a page's first field
    kit::KitWindow window;                // the field's one-row window
    std::unique_ptr<choice_window> choices;
    field_check_routine check = nullptr;
    std::unique_ptr<char[]> text_block;  // owns the texts above
};

// A page's title flag and window (screen positions of the H line).
struct page_geometry {
    std::int16_t title_flag = 0;  // 0: title one row above the page's row, 1: on it
    std::int16_t row = 0;
    std::int16_t col = 0;
    std::int16_t height = 0;
    std::int16_t width = 0;
};

}  // namespace scr
