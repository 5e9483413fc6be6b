// Fields made by hand for the editor's and form runner's tests, on a fresh
// headless kit and fresh library states.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "common/settings.h"
#include "kit/kit.h"
#include "screenlib/fields.h"
#include "screenlib/form.h"
#include "screenlib/help.h"
#include "screenlib/keyline.h"
#include "screenlib/lang.h"
#include "screenlib/messages.h"
#include "screenlib/screenrun.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"
#include "tests/screenlib/snapshot.h"

namespace formtest {

// What a field starts with.
struct FieldSpec {
    int row = 5, col = 10, width = 8;
    int type = scr::FIELD_TEXT;
    std::string value, default_text, original;
    std::uint16_t options = 0, state = 0;
    std::string help;
};

// A field as setup_screen makes one: five texts of width + 1 bytes, the
// default padded with blanks, a one-row window at the field's place.
inline std::unique_ptr<scr::screen_field> make_field(const FieldSpec& s) {
    auto f = std::make_unique<scr::screen_field>();
    const int w = s.width;
    const std::size_t text = static_cast<std::size_t>(w) + 1;
    f->text_block = std::make_unique<char[]>(5 * text + 13);
    char* b = f->text_block.get();
    std::memset(b, 0, 5 * text + 13);
    f->value = b;
    f->edit = b + text;
    f->default_text = b + 2 * text;
    f->original = b + 3 * text;
    f->spare = b + 4 * text;
    f->help_name = b + 5 * text;
    std::strncpy(f->value, s.value.c_str(), static_cast<std::size_t>(w));
    std::memset(f->default_text, ' ', static_cast<std::size_t>(w));
    std::memcpy(f->default_text, s.default_text.data(), std::min<std::size_t>(s.default_text.size(), w));
    std::strncpy(f->original, s.original.c_str(), static_cast<std::size_t>(w));
    std::strncpy(f->help_name, s.help.c_str(), 12);
    f->type = static_cast<std::int16_t>(s.type);
    f->width = static_cast<std::int16_t>(w);
    f->options = s.options;
    f->state = s.state;
    kit::kit_window_define(f->window, s.row, s.col, 1, w, kit::ATTR_LDYNI, nullptr);
    f->window.options &= ~(kit::KIT_WOPT_CLEAR_EOL | kit::KIT_WOPT_ADVANCE | kit::KIT_WOPT_SAVE_UNDER);
    return f;
}

// The value as its width bytes, NULs shown as '~'.
inline std::string value_bytes(const scr::screen_field& f) {
    std::string out(f.value, static_cast<std::size_t>(f.width));
    for (char& c : out)
        if (c == '\0') c = '~';
    return out;
}

// The value up to its terminator.
inline std::string value_text(const scr::screen_field& f) { return f.value; }

// Columns col .. col + len - 1 of a snapshot row (UTF-8, one character a
// column).
inline std::string cells(const snapshot::Screen& s, int row, int col, int len) {
    const std::string& text = s.text.at(static_cast<std::size_t>(row));
    std::string out;
    int column = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        if (column >= col && column < col + len) out += text.substr(i, n);
        ++column;
        i += n;
    }
    return out;
}

inline void reset_library_states() { scr::reset_library(); }

class FormTest : public ::testing::Test {
protected:
    void SetUp() override { reset_library_states(); }
    void TearDown() override {
        for (const char* v : {"QPT_LANG", "QPT_SHELL"}) ::unsetenv(v);
        qpt::reload_settings();
        reset_library_states();
    }
    void start(const std::string& keys) { kit::kit_test_start(keys); }
    snapshot::Log log() { return snapshot::parse(kit::kit_test_log()); }
    // The text of a row of the last snapshot.
    std::string last_row(int row) {
        snapshot::Log l = log();
        return l.screens.empty() ? std::string() : l.screens.back().text[static_cast<std::size_t>(row)];
    }
    // Runs the editor on the field with the keys; the key it returned, or
    // -1000 - exit code when the script ran out.
    int edit(scr::screen_field& f, const std::string& keys) {
        start(keys);
        try {
            return scr::edit_field(f);
        } catch (const qpt::ProgramExit& e) {
            return -1000 - e.code;
        }
    }
};

}  // namespace formtest
