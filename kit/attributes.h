// Attribute bytes: the kit's initial table and the monochrome mapping.
#pragma once

#include <array>
#include <cstdint>

namespace kit {

std::array<uint8_t, 256> default_attributes();

// How a monochrome screen shows an attribute byte: a background other than
// black as reverse (0x70), blue foreground as underline (0x01), other
// foregrounds as grey (0x07), black on black stays invisible; the intensity
// bit is kept.
uint8_t mono_attribute(uint8_t byte);

}  // namespace kit
