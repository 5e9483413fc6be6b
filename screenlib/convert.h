// Small text routines of the library: numbers from field texts, the yes/no
// test, fixed-width field buffers, the characters a text field takes, and the
// tokenizer of comma-separated description lines.
//
// "Blank" means the space character only. None of these routines shows a
// message; callers report a refusal in their own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace scr {

// A signed 32-bit number: blanks, an optional sign directly followed by
// digits, blanks. An empty or blank text is 0. A value outside the 32-bit
// range is refused. 1 accepted (out stored), 0 refused (out unchanged).
int text_to_long(const char* text, std::int32_t& out);

// As text_to_long, accepting only -32767 to 32767.
int text_to_short(const char* text, std::int16_t& out);

// Y, y, N or n between blanks; a lower-case letter becomes upper case in the
// text. 1 yes/no text, else 0.
int is_yes_no_text(char* text);

// A decimal number with an optional fraction and exponent (at most 308).
// Without an exponent no digit is needed: "", "-" and "." are 0. A value too
// large for a double is refused. 1 accepted, 0 refused (out unchanged).
int text_to_double(const char* text, double& out);

// Moves the text after its leading blanks to the front; the blanks go to the
// end, so the length stays.
void trim_leading_blanks(char* text);

// Moves the text right so that its last non-blank ends the buffer's text.
void right_justify(char* text);

// Copies the source's characters without a terminator, at most capacity of
// them, so a blank-filled destination keeps its blank tail.
void copy_no_nul(char* dest, const char* source, std::size_t capacity);

// 1 when the text is empty or blanks only.
int is_blank_text(const char* text);

// 1 when a text field takes the key as a character: 32 to 126, and the
// national letters of the language index (no, sv).
int is_field_char(int key);
int is_field_char(int key, int lang);

// One field of a description line from *cursor, into token (capacity bytes
// with its terminator; a longer field is cut, the line is still read to the
// field's end). Quotes keep delimiters inside a field and are kept; a
// backslash makes the next character plain. The cursor moves past the
// delimiter, or stays at a line end or the text's end. Returns the length.
int next_dsc_token(const char*& cursor, const char* delimiters, char* token, std::size_t capacity);

// a to z become A to Z; other bytes stay.
void upper_case_in_place(char* text);

// The blanks at the end of the buffer's first length bytes become NULs.
int trailing_blanks_to_nul(char* buffer, int length);

// 1 when the character is among the first count bytes of the buffer.
int find_char(const char* buffer, int count, char c);

}  // namespace scr
