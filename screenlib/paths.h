// Paths and file names typed by the operator: the normaliser and the 8.3
// checks of the file selector.
#pragma once

#include <cstddef>

namespace scr {

constexpr std::size_t MAX_DOS_PATH = 66;  // longest normalised path
constexpr std::size_t PATH_BUFFER = 67;   // a path buffer with its terminator

// Result codes of normalize_path and check_file_pattern.
enum PathResult {
    PATH_OK = 0,
    PATH_BAD_PATH = -5,
    PATH_EMPTY_NAME = -6,
    PATH_BAD_NAME = -7,
    PATH_BAD_EXTENSION = -8,
    PATH_BAD_DRIVE = -9,
};

// Turns a typed path into a full upper-case DOS path with '\' separators,
// relative to the DOS layer's current directory. path is a buffer of at least
// PATH_BUFFER bytes, replaced by the result on success and left alone on a
// refusal. wild tells whether the last name holds '*' or '?'.
int normalize_path(char* path, bool& wild);

// Checks a name or pattern as an 8.3 name: 0, -6 empty, -7 bad name part,
// -8 bad extension. wild tells whether the name holds '*' or '?'.
int check_file_pattern(const char* name, bool& wild);

// 1 when the name is 1 to longest characters of 32 to 127 outside the DOS
// separators; '*' and '?' are accepted.
int check_dos_name(const char* name, int longest);

// Removes one trailing '\', then cuts at the last '\': 0, or -1 (path
// unchanged) when none is left.
int cut_last_path_part(char* path);

}  // namespace scr
