/*
 * Decides whether a field's text is acceptable and leaves the converted number in the field.
 * check_field works in a fixed order: conversion and limits by type, then the choice match, then
 * the field's own check routine. The verdict of the first step is carried through the other two;
 * the match cannot change it, and the check routine can only turn it into a refusal. Messages go
 * to the message line as each fault is met, with display-only fields kept quiet.
 */
#include "screenlib/checks.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "screenlib/choices.h"
#include "screenlib/convert.h"
#include "screenlib/messages.h"

namespace scr {
namespace {

// The buffer must already hold a terminated string. A part that does not fit is cut, and the end
// mark is kept: with capacity 10 and 6 characters used, at most 3 more go in.
void append(char* buffer, std::size_t capacity, const std::string& part) {
    std::size_t used = std::strlen(buffer);
    if (used + 1 >= capacity) return;
    std::size_t n = std::min(part.size(), capacity - 1 - used);
    std::memcpy(buffer + used, part.data(), n);
    buffer[used + n] = '\0';
}

// A limit as "%-7.2G" writes it (two significant digits, the shorter of the
// fixed and exponent forms, left-justified in seven columns), without the
// locale.
std::string general_2(double value) {
    // For example, 1500 becomes "1.5E+03", which fills the seven columns, and 42 becomes "42" with
    // five blanks after it.
    char text[32];
    auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 2);
    std::string out(text, r.ptr);
    for (char& c : out)
        if (c == 'e') c = 'E';
    if (out.size() < 7) out.append(7 - out.size(), ' ');
    return out;
}

// Types other than long and short fall through to the double limits, so limit_text turns
// non-number types away before calling this.
std::string limit_value(int type, const screen_field& f, bool high) {
    switch (type) {
    case FIELD_LONG: return std::to_string(high ? f.limits.l.high : f.limits.l.low);
    case FIELD_SHORT: return std::to_string(high ? f.limits.s.high : f.limits.s.low);
    default: return general_2(high ? f.limits.d.high : f.limits.d.low);
    }
}

// The limit test of a converted number: 1, or 0 after the limit message.
template <class T>
int within_limits(screen_field& f, T value, T low, T high) {
    // The limits themselves pass: with low 1 and high 10, 10 is accepted and 11 refused. A limit
    // whose option bit is off is not tested, whatever value it holds.
    bool over = (f.options & OPT_HAS_HIGH) && value > high;
    bool under = !over && (f.options & OPT_HAS_LOW) && value < low;
    if (!over && !under) return 1;
    char message[LIMIT_TEXT_SIZE];
    limit_text(message, sizeof message, (f.options & OPT_HAS_HIGH) != 0, (f.options & OPT_HAS_LOW) != 0, f.type, f);
    msg_continue(message, MSG_WAIT);
    return 0;
}

// The choice match on a copy of the text padded to the field window, with a
// list state of its own that is taken down again.
void match_on_text(screen_field& f, char* text) {
    // A display-only field is never told about its text, its list included.
    if (!f.choices || (f.options & OPT_DISPLAY_ONLY)) return;
    std::size_t width = static_cast<std::size_t>(std::max<int>(f.width, 0));
    int window_width = f.window.last_col - f.window.first_col + 1;
    std::size_t pad = static_cast<std::size_t>(std::clamp(window_width, 0, static_cast<int>(width)));
    // The copy ends up exactly width + 1 bytes long, because the match writes into it and the copy
    // back below reads that many. With width 10 and a window of 6 columns, "ab" becomes "ab", four
    // blanks and five NULs.
    std::string copy(text, strnlen(text, width));
    if (copy.size() < pad) copy.append(pad - copy.size(), ' ');
    copy.resize(width + 1, '\0');
    choice_list_state own;
    // A return of 1 is not enough: blank texts and free lists are accepted too, with chosen set to
    // -1.
    bool matched = match_choice_text(f, copy.data(), f.choices.get(), own) == 1 && f.choices->chosen >= 0;
    // A refusal leaves the list open, and the state that records this ends with the function, so
    // the list has to come down here.
    close_choice_list(own.open, *f.choices);
    // On the editor's own copy a match leaves the choice's text there; any
    // other verdict leaves the copy as it was.
    if (matched && text == f.edit) std::memcpy(text, copy.data(), width + 1);
}

}  // namespace

void limit_text(char* buffer, std::size_t capacity, int has_high, int has_low, int type, const screen_field& field) {
    if (!buffer || capacity == 0) return;
    // Emptied first because append looks for the end of the text, and so that other types give an
    // empty message.
    buffer[0] = '\0';
    if (type < FIELD_LONG || type > FIELD_DOUBLE) return;
    if (has_low) append(buffer, capacity, " Low limit = " + limit_value(type, field, false));
    if (has_high) append(buffer, capacity, " High limit = " + limit_value(type, field, true));
}

int check_field(screen_field& field, char* text, int extra_check) {
    int result = 1;
    bool quiet = field.options & OPT_DISPLAY_ONLY;
    if (!is_blank_text(text)) {
        switch (field.type) {
        case FIELD_LONG:
        case FIELD_SHORT:
        case FIELD_DOUBLE: {
            bool converts = false;
            switch (field.type) {
            case FIELD_LONG: converts = text_to_long(text, field.number.as_long); break;
            case FIELD_SHORT: converts = text_to_short(text, field.number.as_short); break;
            default: converts = text_to_double(text, field.number.as_double); break;
            }
            // A display-only field still has its number converted and its verdict set, but it
            // skips the message and the limit test.
            result = converts ? 1 : 0;
            if (quiet) break;
            if (!converts) {
                msg_continue("Entry must be numeric", MSG_WAIT);
                break;
            }
            if (field.type == FIELD_LONG)
                result = within_limits(field, field.number.as_long, field.limits.l.low, field.limits.l.high);
            else if (field.type == FIELD_SHORT)
                result = within_limits(field, field.number.as_short, field.limits.s.low, field.limits.s.high);
            else
                result = within_limits(field, field.number.as_double, field.limits.d.low, field.limits.d.high);
            break;
        }
        case FIELD_TEXT:
            if (!quiet && (field.options & OPT_UPPER_CASE)) upper_case_in_place(text);
            break;
        case FIELD_YES_NO:
            result = is_yes_no_text(text);
            if (quiet) break;
            if (result) {
                const char* p = text;
                while (*p == ' ') ++p;
                field.number.as_short = *p == 'Y' ? 1 : 0;
            } else {
                msg_continue("Entry must be \"Y\" or \"N\"", MSG_WAIT);
            }
            break;
        default: break;
        }
    } else {
        // A blank number passes without the limit test, so with a low limit of 5 it is still
        // accepted and stores 0.
        switch (field.type) {
        case FIELD_LONG: field.number.as_long = 0; break;
        case FIELD_SHORT: field.number.as_short = 0; break;
        case FIELD_DOUBLE: field.number.as_double = 0.0; break;
        default: break;
        }
    }
    match_on_text(field, text);
    // The routine is called even when the text was refused above. Its 0 refuses a good text, but
    // no other answer makes a refused one good.
    if (field.check && extra_check && field.check(field) == 0) return 0;
    return result;
}

}  // namespace scr
