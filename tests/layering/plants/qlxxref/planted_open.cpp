// A planted breach: a program opening a file behind the DOS layer, unqualified.
#include <fcntl.h>

int planted_open() { return open("X", O_RDONLY); }
