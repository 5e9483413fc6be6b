// DOS 8.3 file names: validity, case and the wildcard rule.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// A name of 1 to 8 characters, optionally a point and 1 to 3 more, of the
// characters a DOS directory entry may hold. "." and ".." are not names.
bool is_valid_83(std::string_view name);

std::string to_upper(std::string_view text);
bool equal_nocase(std::string_view a, std::string_view b);

// The 11-character blank-padded form of a pattern: '*' fills the rest of its
// part with '?', characters after a '*' in a part are ignored.
std::string pattern_to_fcb(std::string_view pattern);
std::string name_to_fcb(std::string_view name);

// DOS wildcard match of an 8.3 name ('?' also matches the blank padding).
bool wild_match(std::string_view pattern, std::string_view name);

// The file-name part of a DOS path: after the last '\', else after the last
// ':', else the whole path.
std::string_view file_name_part(std::string_view path);

}  // namespace dos
