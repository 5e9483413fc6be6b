// Code page 437 (and its Nordic sibling 865) to Unicode and back, and UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace kit {

// The Unicode character a code page byte is drawn as. Byte 0 is a blank;
// 1..31 and 127 are the PC's glyphs for them.
char32_t cp_to_unicode(uint8_t byte, int code_page);

// The code page byte of a Unicode character, or -1 when it has none. ASCII
// maps to itself.
int unicode_to_cp(char32_t ch, int code_page);

// Appends the UTF-8 form of ch.
void append_utf8(std::string& out, char32_t ch);

// Decodes one UTF-8 character at text[pos]: its length in bytes (0 when the
// sequence is incomplete, -1 when it is malformed) and the character.
int decode_utf8(const std::string& text, size_t pos, char32_t& ch);

// A code page text as UTF-8.
std::string cp_to_utf8(const std::string& text, int code_page);

}  // namespace kit
