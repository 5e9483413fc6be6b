// A planted breach: a new program folder reaching another program and
// deleting a file behind the DOS layer.
#include <unistd.h>

#include "qlxxref/scan.h"

int planted_newprog() { return ::unlink("LIST.DAT"); }
