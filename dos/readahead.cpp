#include "dos/readahead.h"

namespace dos {

#if defined(__GLIBC__)

// The C library's read pointers are the same public fields its getc macro
// uses; a refill goes through getc and hands the byte straight back.
std::string_view buffered_input(std::FILE* f) {
    if (f->_IO_read_ptr >= f->_IO_read_end) {
        int c = getc_unlocked(f);
        if (c == EOF) return {};
        std::ungetc(c, f);
    }
    return {f->_IO_read_ptr, static_cast<size_t>(f->_IO_read_end - f->_IO_read_ptr)};
}

// held_input and consume_input are inline, in the header.

#else

// Elsewhere one byte at a time, held back with ungetc.
namespace {
thread_local char held;
}

std::string_view buffered_input(std::FILE* f) {
    int c = std::getc(f);
    if (c == EOF) return {};
    std::ungetc(c, f);
    held = static_cast<char>(c);
    return {&held, 1};
}

std::string_view held_input(std::FILE*) { return {}; }

void consume_input(std::FILE* f, size_t n) {
    while (n-- > 0) std::getc(f);
}

#endif

}  // namespace dos
