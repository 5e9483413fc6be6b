/*
 * Turns the language setting into an index from 0 to 3 and keeps the first answer, so a setting
 * changed later goes unseen by get_lang_index until store_lang_index runs again.
 */
#include "screenlib/lang.h"

#include <string>

#include "common/settings.h"
#include "dos/names.h"

namespace scr {

LangState& lang_state() {
    static LangState state;
    return state;
}

int lang_index() {
    const std::string& value = qpt::settings().language();
    static const char* const names[] = {"us", "no", "he", "sv"};
    for (int i = 0; i < 4; ++i)
        if (dos::equal_nocase(value, names[i])) return i;
    return LANG_US;
}

void store_lang_index() {
    LangState& s = lang_state();
    s.index = lang_index();
    s.stored = true;
}

int get_lang_index() {
    LangState& s = lang_state();
    if (!s.stored) store_lang_index();
    return s.index;
}

}  // namespace scr
