// The national letter set chosen by the language setting.
#pragma once

namespace scr {

// Language indexes: us 0, no 1, he 2, sv 3 (qpt::Settings::Language).
enum LangIndex { LANG_US = 0, LANG_NO = 1, LANG_HE = 2, LANG_SV = 3 };

// Reads the language now: QPT_LANG when set, else LANG, compared without
// regard to case with "us", "no", "he" and "sv"; anything else is 0.
int lang_index();

// The index the library's set-up stored. Until a set-up has stored one, the
// first call stores lang_index() itself.
int get_lang_index();

// Stores lang_index() for the run; the set-up calls it once.
void store_lang_index();

struct LangState {
    bool stored = false;
    int index = LANG_US;
};

// The module's state, so a test can start from a fresh one.
LangState& lang_state();

}  // namespace scr
