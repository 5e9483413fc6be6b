/*
 * Sets the screen colours from a setup file, keeping two views of them in step: the attribute
 * bytes held by the kit, one per table row, and the older colour keys held in ColorState.
 * sync_old_color_keys derives the old values from the attributes, and apply_old_color_keys builds
 * the attributes from the old values. load_colors starts from the defaults, reads the file, then
 * runs one direction or the other, depending on whether an old key was met. Outside the colour
 * modes the attributes are reduced to monochrome ones before the final sync.
 */
#include "screenlib/colors.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dos/files.h"
#include "dos/names.h"
#include "kit/kit.h"

namespace scr {

const attribute_setting attribute_table[COLOR_ROWS] = {
    {"     Static Text Inactive Color     ", kit::ATTR_LTXT, "LTXT", kit::color_role_default(kit::ATTR_LTXT)},
    {"      Static Text Active Color      ", kit::ATTR_LTXTA, "LTXTA", kit::color_role_default(kit::ATTR_LTXTA)},
    {"    Static Text Emphasized Color    ", kit::ATTR_LTXTE, "LTXTE", kit::color_role_default(kit::ATTR_LTXTE)},
    {"            Border Color            ", kit::ATTR_LBDR, "LBDR", kit::color_role_default(kit::ATTR_LBDR)},
    {"           Command Color            ", kit::ATTR_LCMD, "LCMD", kit::color_role_default(kit::ATTR_LCMD)},
    {"           Message Color            ", kit::ATTR_LMSG, "LMSG", kit::color_role_default(kit::ATTR_LMSG)},
    {"    Dynamic Text Inactive Color     ", kit::ATTR_LDYNI, "LDYNI", kit::color_role_default(kit::ATTR_LDYNI)},
    {"     Dynamic Text Active Color      ", kit::ATTR_LDYNA, "LDYNA", kit::color_role_default(kit::ATTR_LDYNA)},
    {"Dynamic Text Inactive Selected Color", kit::ATTR_LDYNIS, "LDYNIS", kit::color_role_default(kit::ATTR_LDYNIS)},
    {" Dynamic Text Active Selected Color ", kit::ATTR_LDYNAS, "LDYNAS", kit::color_role_default(kit::ATTR_LDYNAS)},
    {"               Sound                ", 46, "SOUND", 1},  // its code is never used
};

// split_words cuts lines at white space, so a name with a blank in it could never match a word of
// the file; hence the hyphens.
const colour_name colour_name_table[16] = {
    {"Black", 0},      {"Blue", 1},           {"Green", 2},        {"Cyan", 3},
    {"Red", 4},        {"Magenta", 5},        {"Brown", 6},        {"Gray", 7},
    {"Dark-Gray", 8},  {"Light-Blue", 9},     {"Light-Green", 10}, {"Light-Cyan", 11},
    {"Light-Red", 12}, {"Light-Magenta", 13}, {"Yellow", 14},      {"White", 15},
};

namespace {

// These values index attribute_table, so both must keep the same order.
enum Row { R_LTXT, R_LTXTA, R_LTXTE, R_LBDR, R_LCMD, R_LMSG, R_LDYNI, R_LDYNA, R_LDYNIS, R_LDYNAS };

std::uint8_t attr_of(Row r) { return kit::kit_attribute_byte(attribute_table[r].code); }
int fore(Row r) { return attr_of(r) & 0x0F; }
int back(Row r) { return attr_of(r) >> 4; }
// The background goes in the high four bits and the foreground in the low four: background 1 and
// foreground 15 give 0x1F.
void set_attr(Row r, int background, int foreground) {
    kit::kit_set_attribute_byte(attribute_table[r].code,
                                static_cast<std::uint8_t>(((background & 0x0F) << 4) | (foreground & 0x0F)));
}

// -1 when the name is no colour.
int colour_number(const char* name) {
    if (!name) return -1;
    for (const colour_name& c : colour_name_table)
        if (dos::equal_nocase(name, c.name)) return c.value;
    return -1;
}

bool colour_mode() {
    int mode = kit::kit_get_video_mode();
    return mode == 1 || mode == 3;
}

// The old key's value in the state, with whether it is a background.
int* old_value(OldColors& o, const std::string& key, bool& background) {
    struct Entry {
        const char* key;
        int OldColors::*value;
        bool background;
    };
    static const Entry entries[] = {
        {"FGCOLOR", &OldColors::fg, false},  {"BGCOLOR", &OldColors::bg, true},  {"HICOLOR", &OldColors::hi, false},
        {"ERCOLOR", &OldColors::er, false},  {"BOCOLOR", &OldColors::bo, false}, {"COCOLOR", &OldColors::co, false},
        {"IPCOLOR", &OldColors::ip, false},  {"RVCOLOR", &OldColors::rv, true},  {"IBCOLOR", &OldColors::ib, true},
        {"IFCOLOR", &OldColors::ifc, false}, {"ICCOLOR", &OldColors::ic, true},
    };
    for (const Entry& e : entries) {
        if (dos::equal_nocase(key, e.key)) {
            // Tells the caller which scale to store in: backgrounds are kept times 16, foregrounds
            // as 0 to 15.
            background = e.background;
            return &(o.*e.value);
        }
    }
    return nullptr;
}

// Splits a line at white space into at most five words; missing ones are "".
void split_words(const char* line, std::string words[5]) {
    int n = 0;
    const char* p = line;
    while (n < 5) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')) ++p;
        words[n++].assign(start, p);
    }
}

}  // namespace

ColorState& color_state() {
    static ColorState state;
    return state;
}

int sound_enabled() { return color_state().sound; }

// A name that is no colour, or a null one, leaves that half of the attribute as it was, so one
// half can be changed alone. The sound row is refused because it has no attribute.
void set_attribute_colors(int row, const char* foreground, const char* background) {
    if (row < 0 || row >= SOUND_ROW) return;
    Row r = static_cast<Row>(row);
    int f = colour_number(foreground);
    int b = colour_number(background);
    set_attr(r, b >= 0 ? b : back(r), f >= 0 ? f : fore(r));
}

// Gives a value on the old keys' scale: "Blue" is 1 as a foreground and 16 as a background. An
// unknown name becomes gray on black, unlike in set_attribute_colors, where it changes nothing.
int color_name_value(const char* name, bool background) {
    int n = colour_number(name);
    if (n < 0) return background ? 0 : 7;
    return background ? n * 16 : n;
}

// Reads the attributes as they stand, so it must run after the last change to them. ic is derived
// from no row and goes back to gray, 7 times 16.
void sync_old_color_keys() {
    ColorState& s = color_state();
    OldColors& o = s.old;
    o.fg = fore(R_LTXT);
    o.bg = back(R_LTXT) * 16;
    o.hi = fore(R_LTXTE);
    o.er = fore(R_LMSG);
    o.bo = fore(R_LBDR);
    o.co = fore(R_LCMD);
    o.ip = fore(R_LDYNI);
    o.rv = back(R_LTXTA) * 16;
    o.ib = back(R_LDYNA) * 16;
    o.ifc = fore(R_LDYNA);
    o.ic = 0x70;
    o.sound = s.sound;
}

// Rewrites all ten colour rows, whatever they held. With fg 7 and bg 16, static text becomes 0x17
// and its active form the reverse, 0x71. The selected rows differ from their plain ones in the
// brightness bit, flipped by ^ 8: 7 becomes 15, and 15 becomes 7.
void apply_old_color_keys() {
    ColorState& s = color_state();
    const OldColors& o = s.old;
    const int F = o.fg & 0x0F, B = (o.bg / 16) & 0x0F, J = (o.ib / 16) & 0x0F, P = o.ip & 0x0F, I = o.ifc & 0x0F;
    set_attr(R_LTXT, B, F);
    set_attr(R_LTXTA, F, B);
    set_attr(R_LTXTE, B, o.hi);
    set_attr(R_LBDR, B, o.bo);
    set_attr(R_LCMD, B, o.co);
    set_attr(R_LMSG, B, o.er);
    set_attr(R_LDYNI, B, P);
    set_attr(R_LDYNA, J, I);
    set_attr(R_LDYNIS, B, P ^ 8);
    set_attr(R_LDYNAS, J, I ^ 8);
    s.sound = o.sound;
}

void mono_attributes() {
    for (int row = 0; row < SOUND_ROW; ++row) {
        int code = attribute_table[row].code;
        std::uint8_t old = kit::kit_attribute_byte(code);
        // A value above 15 has a background other than black and turns into reverse video; the
        // brightness bit is kept. So 0x1F becomes 0x78, and 0x0E becomes 0x0F.
        std::uint8_t mono = old > 15 ? 0x70 : 0x07;
        kit::kit_set_attribute_byte(code, static_cast<std::uint8_t>(mono | (old & 0x08)));
    }
}

int map_color_for_mode(int value) {
    // Swaps the red and blue bits and leaves green and brightness alone: 1 becomes 4, and 11
    // becomes 14. Mapping a value twice gives it back.
    static const int red_blue[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    if (colour_mode()) return value >= 0 && value < 16 ? red_blue[value] : value;
    switch (value) {
    case 7: return 1;
    case 15: return 9;
    case 112: return 7;
    case 120: return 15;
    default: return 0;
    }
}

// Changes the old values in place and leaves the kit's attributes alone. Backgrounds are brought
// down to 0 to 15 for the mapping and scaled up again: in a colour mode 16 becomes 64. A second
// call there would undo the first.
void apply_video_mode_colors() {
    OldColors& o = color_state().old;
    for (int* v : {&o.fg, &o.hi, &o.er, &o.bo, &o.co, &o.ip, &o.ifc}) *v = map_color_for_mode(*v);
    for (int* v : {&o.bg, &o.rv, &o.ib, &o.ic}) *v = map_color_for_mode(*v / 16) * 16;
}

int load_colors(const char* name, const char* directory) {
    ColorState& s = color_state();
    for (int row = 0; row < SOUND_ROW; ++row)
        kit::kit_set_attribute_byte(attribute_table[row].code,
                                    static_cast<std::uint8_t>(attribute_table[row].default_value & 0xFF));
    s.sound = attribute_table[SOUND_ROW].default_value;
    // Old keys that the file does not name must hold the default colours, since one old key is
    // enough to have all rows rebuilt from these values.
    sync_old_color_keys();

    std::string path = directory && *directory ? std::string(directory) : std::string("\\desc\\");
    if (path.back() != '\\') path += '\\';
    path += name && *name ? name : "OL-SETUP.CFG";
    // The path had a fixed buffer: a longer one counts as a file that cannot
    // be opened rather than being cut to another name.
    std::FILE* f = path.size() <= COLOR_PATH_MAX ? dos::fopen(path, "r") : nullptr;
    if (!f) {
        // The defaults are colour ones, so they need the monochrome reduction even when there is
        // no file to read.
        if (!colour_mode()) {
            mono_attributes();
            sync_old_color_keys();
        }
        return COLOR_NOT_OPENED;
    }

    bool old_seen = false;
    char line[COLOR_LINE_MAX + 1];
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == ';') continue;
        std::string w[5];
        split_words(line, w);
        // The equals sign must stand as a word of its own: "LTXT = White on Blue" gives the five
        // words used below, while "LTXT=White on Blue" is skipped.
        if (w[1] != "=") continue;
        int row = -1;
        for (int r = 0; r < COLOR_ROWS; ++r)
            if (dos::equal_nocase(w[0], attribute_table[r].key)) {
                row = r;
                break;
            }
        if (row == SOUND_ROW) {
            s.sound = dos::equal_nocase(w[2], "ON") ? 1 : 0;
        } else if (row >= 0) {
            if (dos::equal_nocase(w[3], "on")) set_attribute_colors(row, w[2].c_str(), w[4].c_str());
        } else if (dos::equal_nocase(w[0], "SOUNDFLG")) {
            // Anything but OFF turns the sound on here, whereas the SOUND key needs ON.
            s.old.sound = dos::equal_nocase(w[2], "OFF") ? 0 : 1;
            old_seen = true;
        } else {
            bool background = false;
            if (int* v = old_value(s.old, w[0], background)) {
                *v = color_name_value(w[2].c_str(), background);
                old_seen = true;
            }
        }
    }
    std::fclose(f);

    // One old key outweighs the row keys of the whole file, wherever they stand: a lone BGCOLOR
    // line discards what an LTXT or SOUND line set, because the rows and the sound are taken from
    // the old values.
    if (old_seen) {
        apply_old_color_keys();
        if (!colour_mode()) {
            mono_attributes();
            sync_old_color_keys();
        }
    } else {
        // Reduced before the sync, so that the old values describe the attributes really in use.
        if (!colour_mode()) mono_attributes();
        sync_old_color_keys();
    }
    return 0;
}

}  // namespace scr
