// Turns the bytes a terminal sends into the kit's key codes. Pure: the
// caller says whether more bytes may still come (the Esc delay has not run
// out), so that a lone Esc, Esc + letter (Alt) and the escape sequences are
// told apart.
#pragma once

#include <string>

namespace kit {

struct Decoded {
    enum Status { KEY, NEED_MORE, SKIP } status = SKIP;
    int key = 0;      // with KEY
    size_t used = 0;  // bytes taken from the front (KEY and SKIP)
};

// Where terminals send the same bytes for different keys: rxvt sends F11 to
// F20 (ESC [ 23 ~ to ESC [ 34 ~) for Shift-F1 to F10; others send them for
// F11, F12 and, past those, Shift-F1 to F8 (the Linux console).
enum class KeyDialect { standard, rxvt };
// The dialect of a terminal type (TERM).
KeyDialect key_dialect_of(const std::string& term);

// Decodes the first key of bytes (not empty). more_may_come: the Esc delay
// has not run out, so an incomplete sequence asks for more instead of being
// taken as it stands. SKIP: bytes that make no key (an unknown sequence, a
// character the code page lacks, a key with modifiers that have no key code
// of their own, such as Shift-Up or Ctrl-Shift-F1). A modified key is never
// taken for the plain one.
Decoded decode_key(const std::string& bytes, bool more_may_come, int code_page,
                   KeyDialect dialect = KeyDialect::standard);

}  // namespace kit
