// Little-endian byte images of 16- and 32-bit values, for the binary file
// formats (drawings, shape library, work files), which are read and written
// field by field, never through a struct's layout.
#pragma once

#include <cstdint>

namespace qpt {

inline uint16_t get_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t get_le16s(const uint8_t* p) { return static_cast<int16_t>(get_le16(p)); }

inline uint32_t get_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t get_le32s(const uint8_t* p) { return static_cast<int32_t>(get_le32(p)); }

inline void put_le16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace qpt
