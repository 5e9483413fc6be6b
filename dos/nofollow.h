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

// Opens the file a DOS path names for appending (created when missing), with
// the same refusals: for a fixed-name output that a run adds to, such as a
// list deleted and then appended line by line.
BinaryFile append_no_follow(std::string_view dos_path, std::string& host);

// Whether create_no_follow would take the place: nothing stands there yet,
// or a regular file that is not a link. Lets a program refuse a planted link
// before it empties any of its other outputs.
bool place_takes_new_file(std::string_view dos_path);

}  // namespace dos
