// A planted breach: a program deleting a file behind the DOS layer.
#include <fcntl.h>
#include <unistd.h>

int planted_unlinkat() { return ::unlinkat(AT_FDCWD, "X", 0); }
