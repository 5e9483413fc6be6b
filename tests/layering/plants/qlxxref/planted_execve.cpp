// A planted breach: a program starting another behind the DOS layer.
#include <unistd.h>

int planted_execve(char* const* argv, char* const* envp) { return ::execve("/bin/true", argv, envp); }
