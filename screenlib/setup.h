// The library's set-up and shutdown. The set-up (base window, field-value
// store, start directory, description and help directories) comes with the
// screens; until it exists, the shutdown works from whatever has been stored
// here, and a run that stored nothing only gets its terminal back.
#pragma once

#include <string>

namespace scr {

constexpr const char* FIELD_STORE_NAME = "STRINGS.KVT";

struct LibSettings {
    // The current directory at set-up (DOS path); empty until the set-up has
    // stored one.
    std::string start_dir;
    // Where setup_screen finds the screen files: a directory path ending in a
    // separator, to which "i_scr%03d.dsc" is appended.
    std::string desc_dir = "/desc/";
    // The host path of the field-value store as create_field_store made it;
    // empty: no store (values of evicted screens are not kept).
    std::string store_path;
};

// The module's state, so a test can start from a fresh one.
LibSettings& lib_settings();

// Gives the terminal back, changes back to the start directory and deletes
// the field-value store there: 0, or -1 when it could not be deleted. Without
// a stored start directory no directory is changed and nothing is deleted (0).
int scr_lib_exit();

}  // namespace scr
