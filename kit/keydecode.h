// Turns the bytes a terminal sends into the kit's key codes. Pure: the
// caller says whether more bytes may still come (the Esc delay has not run
// out), so that a lone Esc, Esc + letter (Alt) and the escape sequences are
// told apart.
#pragma once

#include <string>

namespace kit {

struct Decoded {
    enum Status { KEY, NEED_MORE, SKIP } status = SKIP;
    int key = 0;        // with KEY
    size_t used = 0;    // bytes taken from the front (KEY and SKIP)
};

// Decodes the first key of bytes (not empty). more_may_come: the Esc delay
// has not run out, so an incomplete sequence asks for more instead of being
// taken as it stands. SKIP: bytes that make no key (an unknown sequence, a
// character the code page lacks).
Decoded decode_key(const std::string& bytes, bool more_may_come, int code_page);

}  // namespace kit
