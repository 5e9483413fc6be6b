// The colour roles: the attribute codes 42 to 51 that the screen library and
// the programs draw with, named by their keys in the settings file
// OL-SETUP.CFG, and the attribute bytes they have until a settings file is
// read.
#pragma once

#include <array>
#include <cstdint>

namespace kit {

constexpr int ATTR_LBDR = 42;    // borders
constexpr int ATTR_LTXT = 43;    // static text: windows, labels, titles, key names' line
constexpr int ATTR_LCMD = 44;    // commands: "ESC", answer letters, keys, data values
constexpr int ATTR_LMSG = 45;    // messages
constexpr int ATTR_LDYNI = 46;   // dynamic text: fields, list items
constexpr int ATTR_LDYNA = 47;   // dynamic text active: the current field, the cursor's item
constexpr int ATTR_LDYNIS = 48;  // a selected item
constexpr int ATTR_LDYNAS = 49;  // a selected item under the cursor
constexpr int ATTR_LTXTA = 50;   // static text active: a highlighted text
constexpr int ATTR_LTXTE = 51;   // static text emphasized

struct ColorRoleDefault {
    int code;
    std::uint8_t byte;
};

// The defaults of the settings file, in the order of its table.
inline constexpr std::array<ColorRoleDefault, 10> COLOR_ROLE_DEFAULTS = {{
    {ATTR_LTXT, 0x03},
    {ATTR_LTXTA, 0x30},
    {ATTR_LTXTE, 0x0B},
    {ATTR_LBDR, 0x01},
    {ATTR_LCMD, 0x04},
    {ATTR_LMSG, 0x0E},
    {ATTR_LDYNI, 0x02},
    {ATTR_LDYNA, 0x20},
    {ATTR_LDYNIS, 0x0A},
    {ATTR_LDYNAS, 0x2A},
}};

// The default byte of a role's code; 0 for a code that is no role.
constexpr std::uint8_t color_role_default(int code) {
    for (const ColorRoleDefault& r : COLOR_ROLE_DEFAULTS)
        if (r.code == code) return r.byte;
    return 0;
}

}  // namespace kit
