// Creating an output file without following a symbolic link planted in its
// place: for files a program makes anew in a shared place (a drive's root).
#pragma once

#include <string>
#include <string_view>

#include "dos/binfile.h"

namespace dos {

// Creates (or empties) the file a DOS path names, for reading and writing in
// binary. Refuses a symbolic link, and anything not a regular file, in the
// last place of the path. The open file and the host path, or a file that is
// not open, with errno set.
BinaryFile create_no_follow(std::string_view dos_path, std::string& host);

}  // namespace dos
