// Builders for the cross-reference tests: drawing files and shape libraries
// written byte by byte from their formats, so a test states its input as
// records and shapes and compares what the program writes with bytes built
// the same way.
//
// Drawing: 16-bit little-endian words; a 128-word header whose word 5 is
// 1 + the words held by the records that follow it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/testutil.h"

namespace fixture {

using Words = std::vector<int16_t>;

// The words as little-endian bytes, and back (an odd last byte is dropped).
std::string to_bytes(const Words& words);
Words from_bytes(std::string_view bytes);

// Stores the text two characters to a word, the first in the low byte, from
// word `at` on, NUL-filled to nchars; grows the words when needed.
void put_text(Words& words, size_t at, std::string_view text, size_t nchars);
// The nchars characters stored from word `at` on (NULs included).
std::string get_text(const Words& words, size_t at, size_t nchars);

// A block record of the class (7 or 8), `length` words, shape name padded
// with blanks to 8 characters at words 7 to 10, position at words 11 and 12,
// word 13 = tag, other words 0.
Words block_record(int cls, std::string_view shape, int x, int y, int length, int tag = 0);

// A class-7 block with one reference per description: length 16 + 20n, the
// description of reference r at words 21 + 20(r - 1) on, slots blank.
Words class7_block(std::string_view shape, int x, int y, const std::vector<std::string>& descriptions, int tag = 0);
// A class-8 block (35 words): description at words 15 to 29, slot at 30 to 34.
Words class8_block(std::string_view shape, int x, int y, std::string_view description, int tag = 0);

// The 10-character reference slot of reference r in a block of either class
// (words 16 + 20(r - 1) in class 7, word 30 in class 8).
size_t slot_word(int cls, int r);

// A plain text record (type 5), `length` words, with the given word 7.
Words text_record(int16_t word7, int length = 14);
// The 14-word xref text record that a resolution adds.
Words xref_text_record(int x1, int y1, int length, int16_t block_word13, std::string_view text);
// A frame record of the type (3, 9, 11, 12): 7 words, corners at words 3 to 6.
Words frame_record(int type, int x1, int y1, int x2, int y2);
// Any record: type, length, then the given words, zero-filled to length.
Words raw_record(int type, int length, const Words& rest = {});

struct Drawing {
    Words header = Words(128, 0);  // word 5 is set from the records unless word5 is given
    std::vector<Words> records;
    int word5 = -1;  // >= 0: stored as word 5 as it is
    Words tail;      // words after the records (the first free word on)

    Drawing& add(const Words& record) {
        records.push_back(record);
        return *this;
    }
    // 1 + the record words.
    int record_area() const;
    Words words() const;
    std::string bytes() const { return to_bytes(words()); }
};

// One shape of a library: a 15-word header (word 2 the total length in
// words, words 12 and 13 the origin) and its body.
struct Shape {
    std::string name;
    Words body;
    int origin_x = 0, origin_y = 0;
    int length_word = -1;  // >= 0: header word 2 as given (damaged shapes)
};

// A shape library: bytes 0 to 511 zero; directory blocks from byte 512, one
// after the other, each linked to the next (word 1) and sized (word 6) in
// sectors; the shapes after the last directory sector, each at the next
// word (so word 5 of its entry varies).
class ShapeLibrary {
public:
    // Starts a new directory block of the given size; the first block is
    // started on first use with 1 sector.
    ShapeLibrary& block(int sectors = 1);
    // A used entry for the shape in the current block (names alike allowed).
    ShapeLibrary& shape(const Shape& s);
    // A free entry (blank name) in the current block.
    ShapeLibrary& free_entry();
    // A used entry with its own name pointing at no real shape (sector word given).
    ShapeLibrary& dangling(std::string_view name, int sector, int word);

    std::string bytes() const;
    // Byte offset of directory block b (0 = first).
    long block_offset(size_t b) const;
    // Byte offset of the 16-byte entry e (0 = the first shape entry) of block b.
    long entry_offset(size_t b, size_t e) const { return block_offset(b) + 16 * static_cast<long>(e + 1); }

private:
    struct Entry {
        bool free = false;
        int shape = -1;  // index into shapes_
        std::string name;
        int sector = 0, word = 0;  // dangling entries
    };
    struct Block {
        int sectors = 1;
        std::vector<Entry> entries;
    };
    std::vector<Block> blocks_;
    std::vector<Shape> shapes_;
};

// Patches a little-endian word into bytes at a byte offset.
void patch_word(std::string& bytes, long offset, int value);

// The standard library of the tests, in this order:
//   OUTBLK  class 8, reference point 50 left of the origin    -> output
//   INBLK   class 8, reference point 50 right of the origin   -> input
//   C7OUT   class 7, 2 outputs, 3 inputs                      -> 'O', 2
//   C7IN    class 7, 0 outputs, 3 inputs                      -> 'I', 3
//   TWICE   listed first with 1 output, later with 4 outputs  -> 'O', 4
// Class-7 bodies hold XREF_LOC words for every reference they count.
ShapeLibrary standard_library();

// The standard library's bytes with its one directory block linked to itself.
std::string looping_library_bytes();

// A class-7 shape body: outputs, inputs, then for each of the n references
// (n = the larger count) its point (px + 10(r - 1), py) and xref place
// (xx + 10(r - 1), xy) at words 2 + 10(r - 1) on.
Words class7_body(int outputs, int inputs, int px = 100, int py = -20, int xx = 110, int xy = -30);
// A class-8 shape body: point (px, py), xref place (xx, xy).
Words class8_body(int px, int py, int xx, int xy);

// A fresh temporary workspace for one test: drive C is <tmp>/c (with an empty
// c:\QPT), the start directory is <tmp> itself (the root of drive Z:), the log
// file is open as <tmp>/TEST.LOG, and the drawing, class and shape states
// start fresh. Screen output is captured between start_screen() and screen().
class Workspace {
public:
    Workspace();
    ~Workspace();
    std::string path(const std::string& rel) const { return tmp / rel; }
    void write(const std::string& rel, const std::string& bytes) const { testutil::write_file(tmp / rel, bytes); }
    std::string read(const std::string& rel) const { return testutil::read_file(tmp / rel); }
    // The log file's bytes so far.
    std::string log() const;
    void start_screen();
    std::string screen();

private:
    testutil::TempDir tmp;
    bool capturing_ = false;
};

}  // namespace fixture
