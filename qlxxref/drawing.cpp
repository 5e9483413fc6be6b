/*
 * Holds one drawing at a time as an image of 16-bit words, checks it on loading, edits its records
 * and writes it back over the front of the old file. Loading comes first; stripping, appending and
 * the frame functions then work on the shared drawing_state(). Word 5 of the image and record_end
 * describe the same end of the records and must change together. The bytes as read stay in raw, so
 * that a write-back can carry over what lies behind the image's blocks. The sheet frame is worked
 * out on demand and cached.
 */
#include "qlxxref/drawing.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/little_endian.h"
#include "dos/files.h"
#include "dos/rewrite.h"
#include "qlxxref/log.h"

namespace qlx {
namespace {

bool is_frame_type(int type) { return type == 3 || type == 9 || type == 11 || type == 12; }

// Word 5 is the number of record words plus one, so an empty record area has 1.
int word5_of_image() { return drawing_state().image[5]; }

// The walk over an explicit record end (strip walks the end word 5 gives).
template <class Visit>
bool walk_with_end(int end, Visit&& visit) {
    return walk_records_to(end, visit);
}

}  // namespace

DrawingState& drawing_state() {
    static DrawingState s;
    return s;
}

bool walk_records(const std::function<void(int index)>& visit) { return for_each_record(visit); }

// Walks the records from the start, so a word inside a record that merely looks like a record type
// is not taken for one.
bool is_record_start(int index) {
    bool found = false;
    for_each_record([&](int i) { found = found || i == index; });
    return found;
}

bool record_has_room(int index, int first, int count) {
    if (index < DRAWING_HEADER_WORDS || index + 1 >= DRAWING_IMAGE_WORDS || count < 0) return false;
    int length = drawing_state().image[index + 1];
    // Words 0 and 1 hold type and length and are refused; 5 words from word 9 need a length of at
    // least 14.
    return first >= 2 && first + count <= length;
}

bool drawing_is_sound(long bytes_read) {
    if (bytes_read < MIN_DRAWING_BYTES) return false;
    int word5 = word5_of_image();
    if (word5 < 1 || word5 > MAX_RECORD_AREA) return false;
    int end = DRAWING_HEADER_WORDS + word5;
    // The last record word lies at end - 2, so end - 1 words must have been read.
    if (bytes_read < 2L * (end - 1)) return false;
    return walk_with_end(end, [](int) {});
}

bool read_drawing(std::FILE* f, const std::string& path) {
    DrawingState& s = drawing_state();
    long n = 0;
    bool whole = false;
    if (f && std::fseek(f, 0, SEEK_SET) == 0) {
        // A file that exactly fills raw does not reach end of file here and counts as not whole; a
        // write-back then looks to the old file for more.
        n = static_cast<long>(std::fread(s.raw.data(), 1, s.raw.size(), f));
        // A read error counts as no bytes, so load_drawing rejects the drawing instead of taking
        // part of it.
        if (std::ferror(f))
            n = 0;
        else
            whole = std::feof(f) != 0;
    }
    return load_drawing(s.raw.data(), n, whole, path);
}

bool read_drawing_at(const std::string& host, const std::string& path, bool for_update, bool& opened, bool& sound) {
    DrawingState& s = drawing_state();
    bool whole = false;
    long n = dos::read_host_prefix(host, s.raw.data(), s.raw.size(), whole, for_update);
    // A negative count means the file was not opened; load_drawing is then not run and the image
    // keeps what it held.
    opened = n >= 0;
    sound = opened && load_drawing(s.raw.data(), n, whole, path);
    return sound;
}

bool load_drawing(const unsigned char* bytes, long n, bool whole_file, const std::string& path) {
    DrawingState& s = drawing_state();
    n = std::clamp(n, 0L, static_cast<long>(s.raw.size()));
    if (bytes != s.raw.data()) std::copy(bytes, bytes + n, s.raw.begin());
    // The values of an empty record area, which stay in force when the check below fails.
    s.record_end = DRAWING_HEADER_WORDS + 1;
    s.frame_known = false;
    s.raw_bytes = n;
    s.whole_file = whole_file;
    long words = n / 2;
    for (long k = 0; k < words; ++k) s.image[k] = qpt::get_le16s(s.raw.data() + 2 * k);
    // Clears what an earlier, longer drawing left behind. An odd last byte makes no word and stays
    // in raw alone.
    std::fill(s.image.begin() + words, s.image.end(), int16_t{0});
    if (!drawing_is_sound(n)) {
        s.image.fill(0);
        log_message("Damaged drawing %s ... skipping\n", path.c_str());
        return false;
    }
    s.record_end = DRAWING_HEADER_WORDS + word5_of_image();
    return true;
}

// Measures first and moves second, so a broken record chain is left untouched. Returns the new
// word 5, or 0 when nothing was removed: a word 5 of 101 and one text of 14 words give 87.
int strip_xref_texts() {
    DrawingState& s = drawing_state();
    auto is_xref_text = [&](int index) { return s.image[index] == REC_TEXT && s.image[index + 7] < 0; };
    const int old_end = DRAWING_HEADER_WORDS + word5_of_image();
    int removed = 0;
    bool sound = walk_with_end(old_end, [&](int index) {
        if (is_xref_text(index)) removed += s.image[index + 1];
    });
    if (!sound || removed == 0) return 0;
    // The records kept move down in place (each to a place at or below its
    // own); the words behind the new end keep what they held.
    int place = DRAWING_HEADER_WORDS;
    walk_with_end(old_end, [&](int index) {
        // Read before the copy, which can overwrite this record's own length word when the record
        // moves by less than its length.
        int length = s.image[index + 1];
        if (is_xref_text(index)) return;
        if (place != index)
            std::copy(s.image.begin() + index, s.image.begin() + index + length, s.image.begin() + place);
        place += length;
    });
    int word5 = word5_of_image() - removed;
    int end = DRAWING_HEADER_WORDS + word5;
    s.image[5] = static_cast<int16_t>(word5);
    s.record_end = end;
    s.frame_known = false;
    return word5;
}

SheetFrame find_sheet_frame() {
    DrawingState& s = drawing_state();
    // The scan walks the records, so its result is kept; code that changes a frame record must
    // clear frame_known.
    if (!s.frame_known) {
        s.frame = scan_sheet_frame();
        s.frame_known = true;
    }
    return s.frame;
}

SheetFrame scan_sheet_frame() {
    SheetFrame frame;
    const auto& img = drawing_state().image;
    int taken = -1, taken_w = 0, taken_h = 0;
    for_each_record([&](int index) {
        if (!is_frame_type(img[index])) return;
        int w = std::abs(img[index + 3] - img[index + 5]);
        int h = std::abs(img[index + 4] - img[index + 6]);
        // Both sides must be larger, so the first of equal frames stays, and a wider but lower one
        // does not displace it. A frame with a side of zero is not taken.
        if (w > taken_w && h > taken_h) {
            taken = index;
            taken_w = w;
            taken_h = h;
        }
    });
    if (taken < 0) return frame;
    int x1 = img[taken + 3], y1 = img[taken + 4], x2 = img[taken + 5], y2 = img[taken + 6];
    frame.left = std::min(x1, x2);
    frame.right = std::max(x1, x2);
    frame.bottom = std::min(y1, y2);
    frame.top = std::max(y1, y2);
    // For this size, lying or upright, the limits move in by 60 on each side: 0 to 3500 becomes 60
    // to 3440.
    if ((taken_w == 3500 && taken_h == 2300) || (taken_w == 2300 && taken_h == 3500)) {
        frame.left += 60;
        frame.right -= 60;
        frame.bottom += 60;
        frame.top -= 60;
    }
    frame.no_frame = 0;
    return frame;
}

void to_zone(int x, int y, int& column, int& row, int in_zones) {
    SheetFrame frame = find_sheet_frame();
    // Distances from the left and top edges lose their sign: a point 250 inside the left edge and
    // one 250 outside it both give column 2 in zones.
    column = std::abs(x - frame.left);
    row = std::abs(y - frame.top);
    if (in_zones) {
        column = std::min(column / 100, MAX_ZONE);
        row = std::min(row / 100, MAX_ZONE);
    }
}

int nearer_left_edge(int x) {
    SheetFrame frame = find_sheet_frame();
    // A point midway between the edges gives 0.
    return std::abs(x - frame.left) < std::abs(x - frame.right) ? 1 : 0;
}

// Whole blocks, with one added to the full ones: a record_end of 300 gives 300 / 256 + 1 = 2
// blocks, and so does 256.
int write_back_bytes() { return (drawing_state().record_end / 256 + 1) * WRITE_BLOCK_BYTES; }

namespace {

// The image's write-back blocks, then the old content's bytes behind them:
// those of head (the old content's first bytes), and unless head_is_all the
// old file's behind head, read through old.
void write_back(const unsigned char* head, long head_bytes, bool head_is_all, std::FILE* old, const std::string& path,
                const std::string& host) {
    const int n = write_back_bytes();
    const DrawingState& s = drawing_state();
    if (head_is_all && !host.empty()) {
        // The whole new content is known: one buffer, one write. The buffer
        // is kept from drawing to drawing; every byte of it is set below.
        static std::string bytes;
        bytes.resize(static_cast<size_t>(std::max<long>(n, head_bytes)));
        auto* out = reinterpret_cast<unsigned char*>(bytes.data());
        for (int k = 0; k < n / 2; ++k) qpt::put_le16(out + 2 * k, static_cast<uint16_t>(s.image[k]));
        if (n < head_bytes) std::copy(head + n, head + head_bytes, out + n);
        if (dos::rewrite_host_bytes(host, bytes) != 0) {
            log_message("Error writing %s ... Exiting\n", path.c_str());
            fatal_exit(1);
        }
        return;
    }
    // An empty host path counts as a failed write and takes the fatal end below.
    int rc = host.empty() ? -1 : dos::rewrite_host_file(host, [&](std::FILE* out) {
        std::vector<unsigned char> bytes(static_cast<size_t>(n));
        for (int k = 0; k < n / 2; ++k) qpt::put_le16(bytes.data() + 2 * k, static_cast<uint16_t>(s.image[k]));
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return false;
        // With 1024 image bytes, a head of 3000 and an old file of 5000, the image gives bytes 0
        // to 1023, head 1024 to 2999 and old 3000 to 4999.
        long from = n;
        if (from < head_bytes) {
            size_t len = static_cast<size_t>(head_bytes - from);
            if (std::fwrite(head + from, 1, len, out) != len) return false;
            from = head_bytes;
        }
        if (head_is_all) return true;
        if (!old || std::fseek(old, from, SEEK_SET) != 0) return false;
        char buf[8192];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, old)) > 0)
            if (std::fwrite(buf, 1, got, out) != got) return false;
        // fread gives 0 at the end and on an error alike; without this test a failed read would
        // pass for the end of the file.
        return !std::ferror(old);
    });
    if (rc != 0) {
        log_message("Error writing %s ... Exiting\n", path.c_str());
        fatal_exit(1);
    }
}

}  // namespace

// Has no head to draw on, so what lies behind the image's blocks comes from old, which must be
// open.
void write_drawing_back(std::FILE* old, const std::string& path) {
    write_back(nullptr, 0, false, old, path, dos::host_path(path));
}

// raw must still hold this file's content as loaded. old is read just when raw does not hold the
// whole file.
void write_drawing_back(std::FILE* old, const std::string& path, const std::string& host) {
    const DrawingState& s = drawing_state();
    write_back(s.raw.data(), s.raw_bytes, s.whole_file, old, path, host);
}

void write_drawing_back(const std::vector<unsigned char>& head, bool head_is_all, std::FILE* old,
                        const std::string& path, const std::string& host) {
    write_back(head.data(), static_cast<long>(head.size()), head_is_all, old, path, host);
}

// The front of the file as a write-back leaves it: the image's blocks, then the bytes of raw
// behind them. The image part can be longer than what was read, hence the larger of the two sizes.
std::vector<unsigned char> written_head() {
    const DrawingState& s = drawing_state();
    const int n = write_back_bytes();
    std::vector<unsigned char> head(static_cast<size_t>(std::max<long>(n, s.raw_bytes)));
    for (int k = 0; k < n / 2; ++k) qpt::put_le16(head.data() + 2 * k, static_cast<uint16_t>(s.image[k]));
    if (n < s.raw_bytes) std::copy(s.raw.begin() + n, s.raw.begin() + s.raw_bytes, head.begin() + n);
    return head;
}

bool append_record(const int16_t* words, int n) {
    DrawingState& s = drawing_state();
    int word5 = word5_of_image();
    // words[1] must equal n, since strip_xref_texts moves records by that length.
    if (n < 2 || word5 + n > MAX_RECORD_AREA) return false;
    // record_end lies one past the first free word. In an empty area a record of 14 words goes to
    // the first record place, and word 5 rises from 1 to 15.
    int at = s.record_end - 1;
    for (int k = 0; k < n; ++k) s.image[at + k] = words[k];
    s.record_end += n;
    s.image[5] = static_cast<int16_t>(s.record_end - DRAWING_HEADER_WORDS);
    // Only a frame record can change the frame (it lies by its coordinates,
    // not its place).
    if (is_frame_type(words[0])) s.frame_known = false;
    return true;
}

// Both ends share y1, so the text's line is level. Word 7 is the one strip_xref_texts tests for a
// negative value. Words 9 to 13 take ten characters, and words not set here stay zero.
std::array<int16_t, XREF_TEXT_WORDS> make_xref_text_record(int x1, int y1, int length, int16_t block_word13,
                                                           std::string_view text) {
    std::array<int16_t, XREF_TEXT_WORDS> rec{};
    rec[0] = REC_TEXT;
    rec[1] = XREF_TEXT_WORDS;
    rec[2] = 8;
    rec[3] = static_cast<int16_t>(x1);
    rec[4] = static_cast<int16_t>(y1);
    rec[5] = static_cast<int16_t>(x1 + length);
    rec[6] = static_cast<int16_t>(y1);
    rec[7] = XREF_TEXT_MARK;
    rec[8] = block_word13;
    put_words_text(rec.data() + 9, text, 10);
    return rec;
}

std::string words_text(const int16_t* words, int nchars) {
    std::string out(static_cast<size_t>(std::max(nchars, 0)), '\0');
    for (int c = 0; c < nchars; ++c) {
        // The low byte comes first: a word of 0x4241 reads AB. NULs are kept in the result.
        uint16_t w = static_cast<uint16_t>(words[c / 2]);
        out[static_cast<size_t>(c)] = static_cast<char>(c % 2 == 0 ? (w & 0xff) : (w >> 8));
    }
    return out;
}

// A longer text is cut at nchars and a shorter one filled with NULs. An odd count leaves the high
// byte of the last word as it was.
void put_words_text(int16_t* words, std::string_view text, int nchars) {
    for (int c = 0; c < nchars; ++c) {
        unsigned ch = c < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[c]) : 0u;
        uint16_t w = static_cast<uint16_t>(words[c / 2]);
        w = c % 2 == 0 ? static_cast<uint16_t>((w & 0xff00) | ch) : static_cast<uint16_t>((w & 0x00ff) | (ch << 8));
        words[c / 2] = static_cast<int16_t>(w);
    }
}

std::string image_text(int word, int nchars) {
    // An odd count takes a whole word for its last character: 5 characters need 3 words.
    if (word < 0 || nchars < 0 || word + (nchars + 1) / 2 > DRAWING_IMAGE_WORDS) return {};
    return words_text(drawing_state().image.data() + word, nchars);
}

bool set_image_text(int word, std::string_view text, int nchars) {
    if (word < 0 || nchars < 0 || word + (nchars + 1) / 2 > DRAWING_IMAGE_WORDS) return false;
    // The words may belong to a frame record, so the cached frame cannot be relied on.
    drawing_state().frame_known = false;
    put_words_text(drawing_state().image.data() + word, text, nchars);
    return true;
}

bool set_slot_text(int block_index, int slot_offset, std::string_view text, int nchars) {
    DrawingState& s = drawing_state();
    bool frame_known = s.frame_known;
    if (!set_image_text(block_index + slot_offset, text, nchars)) return false;
    // A write that stayed inside a record of another type cannot move the frame, so the cache is
    // kept and the next zone lookup needs no scan. Offsets below 2 fail record_has_room, so the
    // type and length tested here are not ones this write changed.
    if (block_index >= DRAWING_HEADER_WORDS && block_index + 1 < DRAWING_IMAGE_WORDS &&
        !is_frame_type(s.image[block_index]) && record_has_room(block_index, slot_offset, (nchars + 1) / 2))
        s.frame_known = frame_known;
    return true;
}

}  // namespace qlx
