// Opening, deleting and renaming files by DOS name, with DOS text mode.
//
// Modes are the C library's with DOS's 't' and 'b': a mode without 'b' is
// text mode. Text mode reads CR LF as LF and stops at Ctrl-Z, and writes each
// LF as CR LF. Binary mode is untouched. A text stream that can be read
// counts its positions (ftell, fseek) as places in the text as read.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace dos {

// Opens a file by DOS path. A mode that creates ('w', 'a') reuses an existing
// file found case-insensitively, else creates the upper-case 8.3 name.
std::FILE* fopen(std::string_view dos_path, const char* mode);

// Opens a host path with the same DOS modes (for names the user gave).
std::FILE* fopen_host(const std::string& host_path, const char* mode);

// 0 on success, -1 with errno set.
int remove(std::string_view dos_path);
// Deletes a host path recorded earlier (a file made through this layer).
int remove_host(const std::string& host_path);
int rename(std::string_view from, std::string_view to);

// true when the DOS path names an existing entry.
bool exists(std::string_view dos_path);

// The host path of an existing file, or of the file a create would make; ""
// when the path cannot be resolved.
std::string host_path(std::string_view dos_path, bool for_create = false);

}  // namespace dos
