// A planted breach: a program opening a stream behind the DOS layer.
#include <cstdio>

std::FILE* planted_fopen() { return std::fopen("X", "rb"); }
