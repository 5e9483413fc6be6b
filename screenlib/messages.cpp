#include "screenlib/messages.h"

#include <cstdlib>
#include <cstring>

#include "common/program_exit.h"

namespace scr {
namespace {

// All four windows lie on the last row from screen column 1.
void define_line_window(kit::KitWindow& w, int width) {
    kit::kit_window_define(w, kit::kit_screen_rows() - 1, 1, 1, width, ATTR_MSG, nullptr);
}

void cursor_to_last_row() { kit::kit_cursor_set(kit::kit_whole_screen(), kit::kit_screen_rows() - 1, 0); }

}  // namespace

MessageState& message_state() {
    static MessageState state;
    return state;
}

// The buffer needs count + 1 characters; a count of zero or less gives an empty string.
int fill_with_blanks(char* buffer, int count) {
    if (count > 0) std::memset(buffer, ' ', static_cast<std::size_t>(count));
    buffer[count > 0 ? count : 0] = '\0';
    return 0;
}

int put_field_text(const char* text, kit::KitWindow& w) {
    w.cursor_col = 0;
    return kit::kit_window_puts(w, text);
}

// A positive width sets the text to the right, a negative one to the left: "42" in width 6 starts
// at offset + 4, in -6 at offset. Nothing else in the field is written, not even a terminator, so
// the caller blanks it first. Text that is too long fills the field with stars and gives -1.
int justify_text(char* buffer, int offset, int width, const char* text) {
    if (!text) return 0;
    std::size_t field = static_cast<std::size_t>(std::abs(width));
    std::size_t len = std::strlen(text);
    char* start = buffer + offset;
    if (len > field) {
        std::memset(start, '*', field);
        return -1;
    }
    std::memcpy(width > 0 ? start + (field - len) : start, text, len);
    return 0;
}

void beep() {
    if (auto routine = message_state().beep_routine)
        routine();
    else
        kit::kit_tone(250, 10);
}

void msg_continue(const char* message, int kind) {
    MessageState& s = message_state();
    kit::KitWindow& w = s.message;
    if (s.message_first) {
        define_line_window(w, kit::kit_screen_cols() - 1);
        w.options |= kit::KIT_WOPT_ADVANCE | kit::KIT_WOPT_CURSOR_FOLLOWS;
        w.options &= ~kit::KIT_WOPT_CLEAR_EOL;
        s.message_first = false;
    }

    char line[MSG_LINE + 1];
    fill_with_blanks(line, MSG_LINE);
    if (message) {
        for (int i = 0; i < MSG_TEXT && message[i] != '\0'; ++i)
            if (message[i] != '\n') line[i] = message[i];
    }
    static const char tail[] = "to continue  ";
    std::memcpy(line + 65, tail, sizeof tail);  // its terminator ends the line at 78

    w.attr = ATTR_MSG;
    if (!kit::kit_window_show(w) && !s.older_form) {
        // No room to save what lies under it: show it without, for good.
        w.options &= ~kit::KIT_WOPT_SAVE_UNDER;
        kit::kit_window_show(w);
    }
    if (w.shown) {
        put_field_text(line, w);
        w.attr = ATTR_CMD;
        kit::kit_window_write_at(w, 0, 61, "ESC");
        kit::kit_cursor_set(w, 0, 76);
        int key;
        do {
            beep();
            key = kit::kit_read_key();
        } while (key != kit::KEY_ESC);
    }
    if (w.shown || s.older_form) {
        kit::kit_window_hide(w);
        cursor_to_last_row();
    }

    if (kind == MSG_FATAL) {
        if (s.fatal_end) s.fatal_end();
        kit::kit_close_files();
        kit::kit_end();
        qpt::end_program(1);
    }
}

int ask_yes_no(const char* question) {
    MessageState& s = message_state();
    kit::KitWindow& w = s.question;
    if (s.question_first) {
        define_line_window(w, kit::kit_screen_cols());
        w.options |= kit::KIT_WOPT_ADVANCE | kit::KIT_WOPT_CURSOR_FOLLOWS;
        s.question_first = false;
    }

    char line[STATUS_TEXT + 1] = {};
    // QUESTION_TEXT has to leave 7 characters of the buffer for the tail. The zeroed buffer ends a
    // cut question, which strcat depends on.
    if (question) std::strncpy(line, question, QUESTION_TEXT);
    std::strcat(line, " (Y/N) ");

    kit::kit_window_show(w);
    if (w.shown) {
        put_field_text(line, w);
        beep();
    }
    int key;
    // An answer is needed even when the window could not be shown, and Esc is not one.
    do {
        key = kit::kit_read_key();
    } while (key != 'Y' && key != 'y' && key != 'N' && key != 'n');
    kit::kit_window_hide(w);
    return key == 'Y' || key == 'y' ? 1 : 0;
}

void show_status(const char* text) {
    MessageState& s = message_state();
    kit::KitWindow& w = s.status;
    if (s.status_first) {
        define_line_window(w, kit::kit_screen_cols());
        w.options |= kit::KIT_WOPT_ADVANCE | kit::KIT_WOPT_CURSOR_FOLLOWS;
        s.status_first = false;
    }
    char line[STATUS_TEXT + 1] = {};
    if (text) std::strncpy(line, text, STATUS_TEXT);
    if (w.shown) kit::kit_window_hide(w);
    kit::kit_window_show(w);
    if (w.shown) put_field_text(line, w);
}

void hide_status() {
    kit::KitWindow& w = message_state().status;
    if (w.shown) kit::kit_window_hide(w);
}

int select_msg(const char* message, char* choices, int allow_escape) {
    MessageState& s = message_state();
    kit::KitWindow& w = s.select;
    if (s.select_first) {
        define_line_window(w, kit::kit_screen_cols() - 1);
        w.options |= kit::KIT_WOPT_ADVANCE | kit::KIT_WOPT_CURSOR_FOLLOWS | kit::KIT_WOPT_CLEAR_EOL;
        s.select_first = false;
    }
    static char no_choices[] = "";
    if (!choices) choices = no_choices;
    kit::kit_upper_case(choices);

    char text[SELECT_TEXT + 1] = {};
    if (message) std::strncpy(text, message, SELECT_TEXT);

    int key = kit::KEY_ESC;  // nothing asked: the caller sees a cancel
    if (kit::kit_window_show(w)) {
        w.cursor_row = 0;
        w.cursor_col = 0;
        const char* letter = choices;
        char* rest = text;
        for (;;) {
            char* mark = std::strstr(rest, "%c");
            if (mark) {
                if (*letter == '\0') msg_continue("ERROR select_msg(): Not enough choices for message.", MSG_FATAL);
                *mark = '\0';
            }
            w.attr = ATTR_MSG;
            kit::kit_window_puts(w, rest);
            if (!mark) break;
            w.attr = ATTR_CMD;
            kit::kit_put_char(w, static_cast<unsigned char>(*letter));
            ++letter;
            rest = mark + 2;
        }
        w.attr = ATTR_MSG;
        beep();
        for (;;) {
            key = kit::kit_read_key();
            if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
            if (key == kit::KEY_ESC && allow_escape) break;
            if (key > 0 && key < 256 && std::strchr(choices, key)) break;
        }
    }
    kit::kit_window_hide(w);
    cursor_to_last_row();
    return key;
}

}  // namespace scr
