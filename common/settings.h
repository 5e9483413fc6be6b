// The QPT_ environment settings, read in one place.
#pragma once

#include <string>

namespace qpt {

struct Settings {
    std::string drives;             // QPT_DRIVES: "C=/srv/qpt/c;D=/mnt/proj"
    std::string backend;            // QPT_BACKEND: "terminal" (default) or "headless"
    std::string keys;               // QPT_KEYS: key script of the headless backend
    std::string screen_log;         // QPT_SCREEN_LOG: screen snapshots of the headless backend
    std::string video_mode;         // QPT_VIDEO_MODE: "7" makes the headless backend monochrome
    int esc_delay_ms = 25;          // QPT_ESC_DELAY: how long a lone Esc waits for the rest of a sequence
    std::string lang;               // QPT_LANG: overrides LANG for the national letters
    std::string shell;              // QPT_SHELL: the program the DOS shell starts
    std::string printer;            // QPT_PRINTER: a file to append to, or "|program args"
    std::string inject_disk_error;  // QPT_INJECT_DISK_ERROR: failing directory reads, for tests

    // Host variables the programs read.
    std::string lang_env;   // LANG
    std::string shell_env;  // SHELL: the user's shell
    std::string term;       // TERM: the terminal's type
    bool no_color = false;  // NO_COLOR set and not empty: a monochrome terminal

    // The language setting: QPT_LANG when set, else LANG.
    const std::string& language() const { return lang.empty() ? lang_env : lang; }

    // The national languages, as the language setting names them ("us",
    // "no", "he", "sv", in any case); any other setting is LANGUAGE_US.
    enum Language { LANGUAGE_US = 0, LANGUAGE_NO = 1, LANGUAGE_HE = 2, LANGUAGE_SV = 3 };
    Language language_index() const;
};

// The settings of this run, read from the environment on first use.
const Settings& settings();

// Reads the environment again (tests change it between cases).
void reload_settings();

}  // namespace qpt
