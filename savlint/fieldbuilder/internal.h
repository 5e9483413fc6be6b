// The record field builder's internal helpers: the steps of the definition
// reader, the field splitter and converters, and the record reader. Only the
// builder's own sources and its tests include this; callers use fbldr.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "savlint/fieldbuilder/fbldr.h"

namespace fb {

// --- Definitions and error reporting -------------------------------------

std::string format_limits(const fb_field& field);
void print_limits(const char* message, const fb_field* field);
void print_type_list(const char* message, const fb_field* field);
void print_max_length(const char* message, const fb_field* field);
void print_maxcol(const char* message, const fb_field* field);
void print_maxflds(const char* message, const fb_field* field);

// Writes the text and a line feed to standard output; mode 2 ends the program.
void fb_message(const char* text, int mode);

int check_format_code(fb_field& field);
int init_meta_definition();
int alloc_field_structs(std::vector<std::unique_ptr<fb_field>>& pool, int n);
int alloc_value_buffer(std::string& buffer, int n);
void fb_free(std::string& buffer);

// --- Splitting and conversion --------------------------------------------

int collect_field(const char*& cursor, fb_field& field);
int convert_field(fb_field& field, const char* text);

int convert_long(const char* text, int32_t& value);
int convert_hex(const char* text, uint32_t& value);
int convert_short(const char* text, int16_t& value);
int convert_char(const char* text, uint8_t& value);
int convert_double(const char* text, double& value);
int convert_float(const char* text, float& value);
int convert_ascii(const char* text, int max_len, std::string& value, bool variable);
int check_yes_no(char* text);

// The next token up to the first delimiter character; at most capacity - 1
// characters are stored, the returned length is the token's whole length.
int fb_next_token(const char*& cursor, const char* delimiters, char* token, size_t capacity);

int fb_is_blank(const char* text);
void upper_case(char* text);
void upper_case(std::string& text);
void blank_fill(char* buffer, int n);
void copy_columns_trimmed(const char* record, int column, int n, char* buffer);
void replace_trailing_chars(int n, char* buffer, char c, char r);
int contains_char(const char* buffer, int n, char c);
void copy_chars(char* dest, const char* source);
void cut_trailing_blanks(char* text, int n);
void left_justify_value(fb_field& field);
int justify_field(char* buffer, int column, int width, const char* text);

// --- Record reading -------------------------------------------------------

int read_variable_line(char* buffer, int room, std::FILE* file);
int read_fixed_line(char* buffer, int maxlen, std::FILE* file);
void skip_to_eol(std::FILE* file);
int has_newline(const char* text);
int join_quoted_strings(char* buffer, int close_pos, int open_pos);

}  // namespace fb
