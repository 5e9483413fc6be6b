#include "dos/diskfree.h"

#include <limits>
#include <sys/statvfs.h>

namespace dos {

bool free_space_current_dir(std::uint64_t& bytes) {
    struct statvfs st {};
    if (::statvfs(".", &st) != 0) return false;
    const std::uint64_t blocks = st.f_bavail;
    const std::uint64_t size = st.f_frsize ? st.f_frsize : st.f_bsize;
    // Saturates rather than wraps on a file system larger than 2^64 bytes.
    if (size && blocks > std::numeric_limits<std::uint64_t>::max() / size)
        bytes = std::numeric_limits<std::uint64_t>::max();
    else
        bytes = blocks * size;
    return true;
}

}  // namespace dos
