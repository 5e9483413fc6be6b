// Free space of the file system under the current directory.
#pragma once

#include <cstdint>

namespace dos {

// The bytes an unprivileged program can still write on the file system of
// the current directory, in 64 bits (so 4 GiB and more are not wrapped
// around). false when the file system cannot be asked.
bool free_space_current_dir(std::uint64_t& bytes);

}  // namespace dos
