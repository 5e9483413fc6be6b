// The table of attribute codes to attribute bytes.
#include "kit/attributes.h"

#include "kit/color_roles.h"
#include "kit/state.h"

namespace kit {

std::array<uint8_t, 256> default_attributes() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
    t[0] = 0x07;
    t[16] = 0x70;
    t[52] = 0x1F;
    // The colour defaults of the settings file, so that a program without
    // one (or before it is read) draws in the usual colours.
    for (const ColorRoleDefault& role : COLOR_ROLE_DEFAULTS) t[role.code] = role.byte;
    return t;
}

uint8_t mono_attribute(uint8_t byte) {
    uint8_t fg = byte & 0x0F, bg = (byte >> 4) & 0x07;
    uint8_t bright = byte & 0x08;
    if (bg != 0) return static_cast<uint8_t>(0x70 | bright);           // reverse
    if ((fg & 0x07) == 0) return static_cast<uint8_t>(bright);         // invisible stays so
    if ((fg & 0x07) == 1) return static_cast<uint8_t>(0x01 | bright);  // underline
    return static_cast<uint8_t>(0x07 | bright);
}

uint8_t kit_attribute_byte(int code) {
    if (code < 0 || code > 255) return 0x07;
    return state().attributes[code];
}

void kit_set_attribute_byte(int code, uint8_t byte) {
    if (code >= 0 && code <= 255) state().attributes[code] = byte;
}

}  // namespace kit
