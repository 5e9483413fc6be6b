// The drawing file: the drawing image held in memory, the record walk, the
// removal of old xref texts, the sheet frame and its zones, and the write-back.
//
// A drawing is 16-bit little-endian words: a 128-word header, of which only
// word 5 (1 + the words held by records) is read, then the records. Records
// lie from word 128 up to word record end - 2, where record end = 128 +
// word 5; word record end - 1 is the first free word, where a new record goes.
// Each record starts with its type and its length in words (both included).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

constexpr int DRAWING_HEADER_WORDS = 128;
constexpr int DRAWING_IMAGE_WORDS = 10128;                    // what is read of a drawing
constexpr int DRAWING_IMAGE_BYTES = 2 * DRAWING_IMAGE_WORDS;  // 20256
constexpr int MAX_RECORD_AREA = 10000;                        // the limit of word 5
constexpr int MIN_DRAWING_BYTES = 256;
// The write-back covers whole 512-byte blocks up to the one holding word
// record end: at most 40 blocks. The image buffer has room for all of them;
// the words behind the image proper stay zero.
constexpr int WRITE_BLOCK_BYTES = 512;
constexpr int DRAWING_BUFFER_WORDS = 40 * WRITE_BLOCK_BYTES / 2;  // 10240

constexpr int REC_TEXT = 5;
constexpr int XREF_TEXT_WORDS = 14;
constexpr int16_t XREF_TEXT_MARK = static_cast<int16_t>(0x8014);

// Words of a block record (class 7 or 8).
constexpr int BLOCK_SHAPE_NAME = 7;  // words 7 to 10: 8 characters
constexpr int BLOCK_X = 11;
constexpr int BLOCK_Y = 12;
constexpr int BLOCK_XREF_WORD = 13;  // copied into word 8 of its xref text records
constexpr int BLOCK_NO_XREF = 15;    // 0x7fff: not cross-referenced
constexpr int16_t BLOCK_NO_XREF_MARK = 0x7fff;

struct SheetFrame {
    int left = 32767, bottom = 32767, right = -32767, top = -32767;
    int no_frame = 1;
};

struct DrawingState {
    std::array<int16_t, DRAWING_BUFFER_WORDS> image{};  // word k of the drawing at [k]
    int record_end = DRAWING_HEADER_WORDS + 1;
    // The sheet frame of the image, found once and kept until one of this
    // module's routines changes a frame record or the records' layout. Code
    // that changes record types or frame coordinates through drawing_image()
    // must clear frame_known.
    bool frame_known = false;
    SheetFrame frame;
    // The bytes the last read_drawing got, kept so the write-back can copy
    // the old file's tail from them; whole_file when the read met the end.
    std::array<unsigned char, DRAWING_IMAGE_BYTES> raw{};
    long raw_bytes = 0;
    bool whole_file = false;
};

DrawingState& drawing_state();
inline int16_t* drawing_image() { return drawing_state().image.data(); }
inline int record_end() { return drawing_state().record_end; }

// Reads a drawing from offset 0 of an open binary file into the zeroed image
// (at most DRAWING_IMAGE_BYTES) and checks it: it is damaged when it has
// under 256 bytes, fewer bytes than its records need (2 x (record end - 1)),
// a word 5 below 1 or above 10000, or a record walk that fails. A damaged
// drawing is reported as "Damaged drawing %s ... skipping\n" (log and screen)
// with the path and gives false; the record end is then that of an empty
// drawing. On success the record end is 128 + word 5.
bool read_drawing(std::FILE* f, const std::string& path);
// read_drawing for the file at a host path, read in a few system calls and
// opened for reading and writing when for_update is set (as a rewrite will
// need): opened is false (and nothing reported) when it cannot be opened,
// else sound is read_drawing's answer, which is also returned.
bool read_drawing_at(const std::string& host, const std::string& path, bool for_update, bool& opened, bool& sound);
// read_drawing for bytes held in memory: the first n bytes of the drawing (n
// at most DRAWING_IMAGE_BYTES), whole_file when they are all of it.
bool load_drawing(const unsigned char* bytes, long n, bool whole_file, const std::string& path);

// The same check on the image as it stands, without a message: true when the
// header and the records are sound for the given number of bytes read.
bool drawing_is_sound(long bytes_read);

// Visits every record start from word 128 while index + 1 < end, in order.
// Returns false, visiting nothing past it, at a record whose length is below
// 2 or that runs past word end - 2, or when the end lies outside 129 to
// 10128. A template, so the hot walks call their visitor inline.
template <class Visit>
bool walk_records_to(int end, Visit&& visit) {
    if (end < DRAWING_HEADER_WORDS + 1 || end > DRAWING_HEADER_WORDS + MAX_RECORD_AREA) return false;
    const int16_t* img = drawing_state().image.data();
    int index = DRAWING_HEADER_WORDS;
    while (index + 1 < end) {
        int length = img[index + 1];
        if (length < 2 || index + length > end - 1) return false;
        visit(index);
        index += length;
    }
    return true;
}

// walk_records_to the record end.
template <class Visit>
bool for_each_record(Visit&& visit) {
    return walk_records_to(drawing_state().record_end, visit);
}
bool walk_records(const std::function<void(int index)>& visit);

// true when the index is a record start found by the record walk.
bool is_record_start(int index);

// true when words first to first + count - 1 of the record at index lie
// inside it, past its two header words (first >= 2, first + count <= length).
// Does not walk: pair it with is_record_start for an index kept from before.
bool record_has_room(int index, int first, int count);

// Removes the xref text records (type 5 with word 7 negative) from the image
// in place, moving the later records down. Returns the new word 5 (the record
// end follows it), or 0 when there was none to remove (the image is untouched).
int strip_xref_texts();

// The largest frame record (type 3, 9, 11, 12; larger in both dimensions than
// the one taken before it) of the image as it stands; a 3500 x 2300 sheet
// loses 60 units on each side. no_frame = 1 and the start bounds when there
// is none.
SheetFrame find_sheet_frame();
// The same, always walking the image (find_sheet_frame keeps its answer).
SheetFrame scan_sheet_frame();

constexpr int MAX_ZONE = 99;

// Distances of a point from the sheet frame's left and top edges, in drawing
// units, or (in_zones nonzero) in zones of 100 units held to 0..MAX_ZONE so a
// reference text always keeps its two digits. Computed without 16-bit wrap.
void to_zone(int x, int y, int& column, int& row, int in_zones);

// 1 when x lies strictly nearer the sheet frame's left edge than its right.
int nearer_left_edge(int x);

// Bytes the write-back covers: ((record end div 256) + 1) x 512.
int write_back_bytes();

// Replaces the drawing at the DOS path with the image's write-back blocks
// followed by the old file's bytes behind them, read through old (the open
// drawing), by way of a temporary file renamed over it. The file never
// shrinks. Failure: "Error writing %s ... Exiting\n" (log and screen), exit 1;
// the old drawing is then whole.
void write_drawing_back(std::FILE* old, const std::string& path);
// The same for the drawing read_drawing read last through old, at a host path
// the caller has resolved: the old bytes it read are not read again.
void write_drawing_back(std::FILE* old, const std::string& path, const std::string& host);

// The first bytes of the drawing as write_drawing_back would leave it (the
// image's write-back blocks, then the bytes read behind them): a drawing
// whose rewrite waits is held as these, the file's bytes behind them being
// the old file's.
std::vector<unsigned char> written_head();
// The write-back of the image over a drawing whose old content is `head`
// (held by an earlier written_head) and, unless head_is_all, the bytes of
// old behind it. Failure as write_drawing_back.
void write_drawing_back(const std::vector<unsigned char>& head, bool head_is_all, std::FILE* old,
                        const std::string& path, const std::string& host);

// Appends a record of n words at the first free word; false (nothing changed)
// when word 5 would pass MAX_RECORD_AREA.
bool append_record(const int16_t* words, int n);

// The 14-word xref text record for a partner's reference text (up to 10
// characters, NUL-filled) placed at (x1, y1), ending at x1 + length.
std::array<int16_t, XREF_TEXT_WORDS> make_xref_text_record(int x1, int y1, int length, int16_t block_word13,
                                                           std::string_view text);

// Characters stored two to a word, the first in the low byte: words_text
// gives the nchars bytes as stored (NULs included), put_words_text stores the
// text NUL-filled to nchars (the high byte of a last odd word is kept).
std::string words_text(const int16_t* words, int nchars);
void put_words_text(int16_t* words, std::string_view text, int nchars);

// The same from image word `word` on. Both refuse (""/false) a range outside
// the image.
std::string image_text(int word, int nchars);
bool set_image_text(int word, std::string_view text, int nchars);
// set_image_text for a reference slot: words slot_offset to slot_offset +
// (nchars + 1) / 2 - 1 of the record at block_index, past its two header
// words. The sheet frame is kept when that record is of no frame type.
bool set_slot_text(int block_index, int slot_offset, std::string_view text, int nchars);

}  // namespace qlx
