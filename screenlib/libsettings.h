// What the library's set-up records for the rest of the library: the start
// directory, the description directory and where the field-value store was
// made. Data only, so the modules that read it (the store, the screen files)
// need not know the set-up (setup.h) that fills it in.
#pragma once

#include <string>

namespace scr {

constexpr const char* FIELD_STORE_NAME = "STRINGS.KVT";

struct LibSettings {
    // The current directory at set-up (DOS path, kept whole); empty until
    // the set-up has stored one.
    std::string start_dir;
    // Where setup_screen finds the screen files; always ends in its
    // separator.
    std::string desc_dir = "/desc/";
    // The host path of the field-value store as it was made; empty: no
    // store was made.
    std::string store_path;
    // scr_lib_exit has run.
    bool shut_down = false;
};

// The module's state, so a test can start from a fresh one.
LibSettings& lib_settings();

}  // namespace scr
