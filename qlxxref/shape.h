// The shape library lookup: which shape a block is an instance of, whether
// its references are outputs or inputs, and how many it has.
//
// c:\QPT\SHAPE.LBR (16-bit little-endian words): a chain of directory blocks
// from byte 512, each n 512-byte sectors of 16-byte entries. A block's first
// entry is its header (word 1: sector of the next block, 0 for the last;
// word 6: n); the others are shape entries (bytes 0-7 the name, blank-padded,
// a blank first byte marking a free entry; word 4 the sector counted from 1;
// word 5 the word in that sector counted from 1). A shape is a 15-word header
// (word 2: total length in words; words 12, 13: origin x, y) and its body.
//
// At the first lookup the directory is copied into direct.dat in the current
// directory: 22-byte records (the 16-byte entry, the offset of the record
// before it or -1, the shape number). Every lookup walks these records
// through their links, newest first, in the copy held beside the file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "qlxxref/classline.h"

namespace qlx {

constexpr const char* SHAPE_LIBRARY = "c:\\QPT\\SHAPE.LBR";
constexpr const char* DIRECT_FILE = "direct.dat";
constexpr int LBR_SECTOR_BYTES = 512;
constexpr int LBR_ENTRY_BYTES = 16;
constexpr int LBR_ENTRIES_PER_SECTOR = LBR_SECTOR_BYTES / LBR_ENTRY_BYTES;
constexpr int DIRECT_RECORD_BYTES = 22;
constexpr int MAX_SHAPE_NUMBER = 255;  // later positions get shape number 0
constexpr int SHAPE_HEADER_WORDS = 15;
constexpr int MIN_SHAPE_BODY_WORDS = 4;  // one reference's point and xref place
constexpr int SHAPE_LENGTH_WORD = 2;
constexpr int SHAPE_ORIGIN_X = 12;
constexpr int SHAPE_ORIGIN_Y = 13;
constexpr int SHAPE_NAME_CHARS = 8;

// One record of direct.dat.
struct ShapeDirRecord {
    std::array<unsigned char, LBR_ENTRY_BYTES> entry{};
    int32_t link = -1;  // offset of the record written before, -1 for the first
    int16_t shape_number = 0;
    int32_t offset = 0;  // this record's own offset in direct.dat
};

struct ShapeState {
    bool first_call = true;
    std::FILE* library = nullptr;         // SHAPE.LBR, open for the run
    std::FILE* direct = nullptr;          // direct.dat, open for the run
    int32_t head = -1;                    // offset of the last record written
    std::vector<ShapeDirRecord> records;  // direct.dat as written, in file order
    // The shape and class record of the block handled last; valid only when
    // have_shape is true (a failed lookup clears them).
    bool have_shape = false;
    std::array<int16_t, SHAPE_HEADER_WORDS> header{};
    std::vector<int16_t> body;
    const ClassRecord* current_class = nullptr;
    // Shapes read so far, by their byte offset in SHAPE.LBR (the library does
    // not change during a run): whether the read was sound, header and body.
    struct LoadedShape {
        bool sound = false;
        std::array<int16_t, SHAPE_HEADER_WORDS> header{};
        std::vector<int16_t> body;
    };
    std::unordered_map<long, LoadedShape> loaded;
    // find's answer by the 8 name bytes: the records do not change once
    // direct.dat is written.
    std::unordered_map<uint64_t, long> found;  // index in records, -1: none
};

ShapeState& shape_state();
// Closes the two files and starts again from the first call (tests).
void reset_shape_state();

// get_fnct_cde results.
constexpr int SHAPE_OK = 0;
constexpr int SHAPE_NOT_FOUND = -1;  // "Shape %s not found in SHAPE.LBR ... skipping\n"
constexpr int SHAPE_BAD = -2;        // "Bad shape %s in SHAPE.LBR ... skipping\n"

// Finds the block's shape (block points at its word 0 in the drawing image),
// loads its header and body and selects the block's class record. On
// SHAPE_OK it sets the shape number, the direction ('O' or 'I') and the
// reference count (at least 1); every body word the block's references use
// (XREF_LOC(r) to XREF_LOC(r) + 3 for r = 1 to the count) then lies in the
// body. Otherwise it has logged why (log and screen, the shape name without
// its trailing blanks), the outputs and the shape state are cleared, and the
// block is to be passed over. Fatal (exit 1): SHAPE.LBR or direct.dat cannot
// be opened, no class record for the block's type, a counting shape with no
// outputs and no inputs, a failed write of direct.dat.
int get_fnct_cde(const int16_t* block, int16_t& shape_number, char& direction, int16_t& reference_count);

// 1 for a class-8 block named "BPB", "BDIND", "BDOUT" or "BDIN" (8 characters,
// blank-padded, case-sensitive), else 0.
int is_excluded_block(const int16_t* block);

// The block handled last (valid after get_fnct_cde gave SHAPE_OK).
const ClassRecord* current_class_record();
const std::array<int16_t, SHAPE_HEADER_WORDS>& shape_header();
const std::vector<int16_t>& shape_body();
// Body word k, and whether words k to k + count - 1 lie in the body.
bool shape_body_has(int k, int count);
int16_t shape_body_word(int k);  // 0 outside the body

// The 8 characters of a block's shape name (words 7 to 10).
std::string block_shape_name(const int16_t* block);

}  // namespace qlx
