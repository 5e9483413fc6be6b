/*
 * Gathers the environment into one Settings object, built on the first call of settings() and
 * shared by later callers. Unset and empty variables both arrive as empty strings, and
 * reload_settings() overwrites the same object in place.
 */
#include "common/settings.h"

#include <cstdlib>

namespace qpt {
namespace {

std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

Settings read_settings() {
    Settings s;
    s.drives = env_text("QPT_DRIVES");
    s.backend = env_text("QPT_BACKEND");
    s.keys = env_text("QPT_KEYS");
    s.screen_log = env_text("QPT_SCREEN_LOG");
    s.video_mode = env_text("QPT_VIDEO_MODE");
    std::string delay = env_text("QPT_ESC_DELAY");
    // The default delay stays unless the whole text is a number from 0 to 10000: "50" is taken,
    // "50ms" and "-1" are not.
    if (!delay.empty()) {
        char* end = nullptr;
        long ms = std::strtol(delay.c_str(), &end, 10);
        if (end && *end == '\0' && ms >= 0 && ms <= 10000) s.esc_delay_ms = static_cast<int>(ms);
    }
    s.lang = env_text("QPT_LANG");
    s.shell = env_text("QPT_SHELL");
    s.printer = env_text("QPT_PRINTER");
    s.inject_disk_error = env_text("QPT_INJECT_DISK_ERROR");
    s.lang_env = env_text("LANG");
    s.shell_env = env_text("SHELL");
    s.term = env_text("TERM");
    s.no_color = !env_text("NO_COLOR").empty();
    return s;
}

Settings& current() {
    static Settings s = read_settings();
    return s;
}

}  // namespace

const Settings& settings() { return current(); }

// References handed out earlier stay valid and show the new values, but pointers into the old
// strings may not.
void reload_settings() { current() = read_settings(); }

Settings::Language Settings::language_index() const {
    static const char* const names[] = {"us", "no", "he", "sv"};
    const std::string& value = language();
    for (int i = 0; i < 4; ++i) {
        // Only a two-letter value can match: "SV" gives LANGUAGE_SV, while "sv_SE" falls through
        // to LANGUAGE_US.
        bool same = value.size() == 2;
        for (size_t k = 0; same && k < 2; ++k) {
            char c = value[k];
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == names[i][k];
        }
        if (same) return static_cast<Language>(i);
    }
    return LANGUAGE_US;
}

}  // namespace qpt
