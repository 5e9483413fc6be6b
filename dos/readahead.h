// Reading a stream's buffered bytes in place.
//
// A reader that looks for line ends with memchr and copies whole runs needs
// the bytes the stream has read ahead, not one getc at a time. What is taken
// through these calls is taken from the stream itself, so stdio reads and
// these calls can be mixed on one stream in any order.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace dos {

// The bytes the stream holds read ahead and not yet handed out; when it holds
// none it reads more first. Empty at the end of the file or after a read
// error (feof and ferror tell which, as after getc).
std::string_view buffered_input(std::FILE* f);

#if defined(__GLIBC__)
// These two inline, as a reader calls them for each record: the C library's
// read pointers are the public fields its getc macro uses.

// The bytes the stream holds read ahead, without reading more: empty when it
// holds none.
inline std::string_view held_input(std::FILE* f) {
    if (f->_IO_read_ptr >= f->_IO_read_end) return {};
    return {f->_IO_read_ptr, static_cast<size_t>(f->_IO_read_end - f->_IO_read_ptr)};
}

// Hands out the first n bytes of what buffered_input or held_input last
// returned.
inline void consume_input(std::FILE* f, size_t n) { f->_IO_read_ptr += n; }
#else
// The bytes the stream holds read ahead, without reading more: empty when it
// holds none (or where the C library's buffer cannot be seen).
std::string_view held_input(std::FILE* f);

// Hands out the first n bytes of what buffered_input or held_input last
// returned.
void consume_input(std::FILE* f, size_t n);
#endif

}  // namespace dos
