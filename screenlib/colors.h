// The operator's screen colours and sound switch from the settings file
// OL-SETUP.CFG, loaded into the kit's attribute bytes of the codes 42 to 51.
//
// The file holds lines "KEY = Foreground on Background" for the current keys
// (LTXT ... LDYNAS), "SOUND = ON|OFF", and the older one-colour keys
// (FGCOLOR ... ICCOLOR, SOUNDFLG) from which all codes are derived. A line
// beginning with ';' is a comment; keys and colour names match in any case.
#pragma once

#include <cstdint>

namespace scr {

constexpr int COLOR_ROWS = 11;  // ten colours and the sound switch
constexpr int SOUND_ROW = 10;
constexpr int COLOR_PATH_MAX = 99;   // longest settings path
constexpr int COLOR_LINE_MAX = 79;   // longest line read at once
constexpr int COLOR_NOT_OPENED = 7;  // result of load_colors without a file

struct attribute_setting {
    char description[37];
    std::int16_t code;
    char key[8];
    std::int16_t default_value;  // low byte: the attribute byte
};

struct colour_name {
    const char* name;
    int value;
};

extern const attribute_setting attribute_table[COLOR_ROWS];
extern const colour_name colour_name_table[16];

// Old-style colour values: foreground colour numbers, backgrounds times 16.
struct OldColors {
    int fg = 0, bg = 0, hi = 0, er = 0, bo = 0, co = 0, ip = 0, rv = 0, ib = 0, ifc = 0, ic = 0;
    int sound = 1;
};

struct ColorState {
    int sound = 1;
    OldColors old;
};

// The module's state, so a test can start from a fresh one.
ColorState& color_state();

// Reads the settings file (name "OL-SETUP.CFG" and directory "\desc\" when
// null or empty) into the attribute bytes and the sound flag: 0, or 7 when
// it cannot be opened or its path is longer than 99 characters (the defaults
// then stay, made monochrome outside the colour text modes).
int load_colors(const char* name, const char* directory);

// Passes the old-style values through map_color_for_mode; no attribute changes.
void apply_video_mode_colors();

int sound_enabled();

// The steps of load_colors.
void set_attribute_colors(int row, const char* foreground, const char* background);
int color_name_value(const char* name, bool background);
void sync_old_color_keys();
void apply_old_color_keys();
void mono_attributes();
int map_color_for_mode(int value);

}  // namespace scr
