#include "screenlib/lang.h"

#include "common/settings.h"

namespace scr {

LangState& lang_state() {
    static LangState state;
    return state;
}

int lang_index() { return qpt::settings().language_index(); }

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
