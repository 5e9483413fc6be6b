// Field checks: is a field's text acceptable for its type and limits. The
// converted number is left in the field; a refusal is shown on the message
// line, except for display-only fields, which are never told about.
#pragma once

#include <cstddef>

#include "screenlib/fields.h"

namespace scr {

constexpr int LIMIT_TEXT_SIZE = 112;  // the buffer check_field gives limit_text

// 1 when the text (the field's value or edit copy, width + 1 bytes) is good,
// 0 when refused. A text field with OPT_UPPER_CASE is upper-cased in place,
// a Y/N letter made a capital. Blank texts pass and set the number to 0.
// The choice match runs on a copy of the text (padded to the field window)
// with a list state of its own, its verdict aside, and takes down a list it
// opened; on the field's edit copy a matched choice's text is left there.
// Display-only fields are not matched. The extra check routine runs only
// with the switch on.
int check_field(screen_field& field, char* text, int extra_check);

// The limit message of a number field (types 1 to 3): " Low limit = ..."
// and/or " High limit = ...", for the limits the field has; nothing for
// other types. Numbers do not depend on the locale.
void limit_text(char* buffer, std::size_t capacity, int has_high, int has_low, int type, const screen_field& field);

}  // namespace scr
