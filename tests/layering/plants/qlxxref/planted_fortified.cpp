// A planted breach under other symbol names: fortified calls (built with
// _FORTIFY_SOURCE, they reach __open_2 and __read_chk) and a call bound to a
// symbol version (unlink@GLIBC_2.2.5).
#include <fcntl.h>
#include <unistd.h>

extern "C" int planted_unlink_versioned(const char* path);
__asm__(".symver planted_unlink_versioned, unlink@GLIBC_2.2.5");

int planted_fortified(int flags, unsigned n) {
    char buf[8];
    int fd = open("X", flags);
    int got = static_cast<int>(read(fd, buf, n));
    return got + planted_unlink_versioned("X");
}
