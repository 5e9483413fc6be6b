/*
 * Builds drawings and shape libraries in memory as 16-bit words, turns them into little-endian
 * bytes and gives each test a workspace to run them in. The record builders return plain word
 * vectors, which Drawing joins behind its header. ShapeLibrary only gathers blocks, entries and
 * shapes; offsets and links are worked out when bytes() is called, so additions can come in
 * sequence without any layout. Workspace resets the program's global drawing, class and shape
 * states, so tests do not see each other's data.
 */
#include "tests/qlxxref/fixture_drawing.h"

#include <cstdio>
#include <gtest/gtest.h>

#include "dos/drives.h"
#include "qlxxref/classline.h"
#include "qlxxref/drawing.h"
#include "qlxxref/log.h"
#include "qlxxref/shape.h"

namespace fixture {

std::string to_bytes(const Words& words) {
    std::string out;
    out.reserve(words.size() * 2);
    for (int16_t w : words) {
        uint16_t u = static_cast<uint16_t>(w);
        out += static_cast<char>(u & 0xff);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

// The casts to unsigned char keep a byte such as 0xfe from being sign-extended over the high half
// of the word.
Words from_bytes(std::string_view bytes) {
    Words out;
    for (size_t k = 0; k + 1 < bytes.size(); k += 2)
        out.push_back(static_cast<int16_t>(static_cast<unsigned char>(bytes[k]) |
                                           (static_cast<unsigned char>(bytes[k + 1]) << 8)));
    return out;
}

// Only the bytes covered by nchars change: with an odd count the high byte of the last word keeps
// its value. Text beyond nchars is cut.
void put_text(Words& words, size_t at, std::string_view text, size_t nchars) {
    if (words.size() < at + (nchars + 1) / 2) words.resize(at + (nchars + 1) / 2, 0);
    for (size_t c = 0; c < nchars; ++c) {
        unsigned ch = c < text.size() ? static_cast<unsigned char>(text[c]) : 0u;
        uint16_t w = static_cast<uint16_t>(words[at + c / 2]);
        w = c % 2 == 0 ? static_cast<uint16_t>((w & 0xff00) | ch) : static_cast<uint16_t>((w & 0xff) | (ch << 8));
        words[at + c / 2] = static_cast<int16_t>(w);
    }
}

std::string get_text(const Words& words, size_t at, size_t nchars) {
    std::string out;
    for (size_t c = 0; c < nchars && at + c / 2 < words.size(); ++c) {
        uint16_t w = static_cast<uint16_t>(words[at + c / 2]);
        out += static_cast<char>(c % 2 == 0 ? (w & 0xff) : (w >> 8));
    }
    return out;
}

// The length must be at least 14, as words up to 13 are stored without a check. Longer shape names
// are cut to 8 characters.
Words block_record(int cls, std::string_view shape, int x, int y, int length, int tag) {
    Words w(static_cast<size_t>(length), 0);
    w[0] = static_cast<int16_t>(cls);
    w[1] = static_cast<int16_t>(length);
    std::string name(shape);
    name.resize(8, ' ');
    put_text(w, 7, name, 8);
    w[11] = static_cast<int16_t>(x);
    w[12] = static_cast<int16_t>(y);
    w[13] = static_cast<int16_t>(tag);
    return w;
}

size_t slot_word(int cls, int r) { return cls == 7 ? 16 + 20 * static_cast<size_t>(r - 1) : 30; }

// Each reference fills its 20 words exactly: 5 for the slot and 15 for the 30-character
// description. Two references give 16 + 40 = 56 words, with slots at 16 and 36.
Words class7_block(std::string_view shape, int x, int y, const std::vector<std::string>& descriptions, int tag) {
    int n = static_cast<int>(descriptions.size());
    Words w = block_record(7, shape, x, y, 16 + 20 * n, tag);
    for (int r = 1; r <= n; ++r) {
        put_text(w, slot_word(7, r), "          ", 10);
        put_text(w, 21 + 20 * static_cast<size_t>(r - 1), descriptions[r - 1], 30);
    }
    return w;
}

Words class8_block(std::string_view shape, int x, int y, std::string_view description, int tag) {
    Words w = block_record(8, shape, x, y, 35, tag);
    put_text(w, 15, description, 30);
    put_text(w, 30, "          ", 10);
    return w;
}

Words text_record(int16_t word7, int length) {
    Words w(static_cast<size_t>(length), 0);
    w[0] = 5;
    w[1] = static_cast<int16_t>(length);
    w[7] = word7;
    return w;
}

// The list gives words 0 to 8 only; put_text then grows the record by five words for the 10
// characters, to the 14 that word 1 states.
Words xref_text_record(int x1, int y1, int length, int16_t block_word13, std::string_view text) {
    Words w{5,
            14,
            8,
            static_cast<int16_t>(x1),
            static_cast<int16_t>(y1),
            static_cast<int16_t>(x1 + length),
            static_cast<int16_t>(y1),
            static_cast<int16_t>(0x8014),
            block_word13};
    put_text(w, 9, text, 10);
    return w;
}

Words frame_record(int type, int x1, int y1, int x2, int y2) {
    return Words{
        static_cast<int16_t>(type), 7, 0, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
        static_cast<int16_t>(y2)};
}

// Nothing is cut to the stated length, and lengths below 2 are not filled up, so a record can be
// built whose length word contradicts its size.
Words raw_record(int type, int length, const Words& rest) {
    Words w{static_cast<int16_t>(type), static_cast<int16_t>(length)};
    w.insert(w.end(), rest.begin(), rest.end());
    if (length >= 2 && w.size() < static_cast<size_t>(length)) w.resize(static_cast<size_t>(length), 0);
    return w;
}

// Counts the words really present, not the length words, so a record with a damaged length still
// gets a matching area.
int Drawing::record_area() const {
    int n = 1;
    for (const Words& r : records) n += static_cast<int>(r.size());
    return n;
}

// Word 5 is stored after the header is copied, so a value put into header[5] is always replaced,
// by word5 if that is 0 or more, else by the area.
Words Drawing::words() const {
    Words w = header;
    w.resize(128, 0);
    w[5] = static_cast<int16_t>(word5 >= 0 ? word5 : record_area());
    for (const Words& r : records) w.insert(w.end(), r.begin(), r.end());
    w.insert(w.end(), tail.begin(), tail.end());
    return w;
}

ShapeLibrary& ShapeLibrary::block(int sectors) {
    blocks_.push_back(Block{sectors, {}});
    return *this;
}

// The entry holds an index, not a pointer, so it stays valid while shapes_ grows.
ShapeLibrary& ShapeLibrary::shape(const Shape& s) {
    if (blocks_.empty()) block();
    shapes_.push_back(s);
    Entry e;
    e.shape = static_cast<int>(shapes_.size()) - 1;
    e.name = s.name;
    blocks_.back().entries.push_back(e);
    return *this;
}

ShapeLibrary& ShapeLibrary::free_entry() {
    if (blocks_.empty()) block();
    Entry e;
    e.free = true;
    blocks_.back().entries.push_back(e);
    return *this;
}

ShapeLibrary& ShapeLibrary::dangling(std::string_view name, int sector, int word) {
    if (blocks_.empty()) block();
    Entry e;
    e.name = std::string(name);
    e.sector = sector;
    e.word = word;
    blocks_.back().entries.push_back(e);
    return *this;
}

// Passing the number of blocks gives the end of the directory, where the first shape goes: 1024
// for a single one-sector block.
long ShapeLibrary::block_offset(size_t b) const {
    long at = 512;
    for (size_t k = 0; k < b && k < blocks_.size(); ++k) at += 512L * blocks_[k].sectors;
    return at;
}

std::string ShapeLibrary::bytes() const {
    long shapes_at = block_offset(blocks_.size());
    std::string out(static_cast<size_t>(shapes_at), '\0');
    // Shapes one after the other, each a word after the last.
    std::vector<long> shape_offset;
    // The shapes are laid out before the directory is filled in, because the entries need their
    // offsets.
    for (const Shape& s : shapes_) {
        shape_offset.push_back(static_cast<long>(out.size()));
        Words head(15, 0);
        head[2] = static_cast<int16_t>(s.length_word >= 0 ? s.length_word : 15 + static_cast<int>(s.body.size()));
        head[12] = static_cast<int16_t>(s.origin_x);
        head[13] = static_cast<int16_t>(s.origin_y);
        out += to_bytes(head);
        out += to_bytes(s.body);
    }
    for (size_t b = 0; b < blocks_.size(); ++b) {
        long at = block_offset(b);
        // Links count sectors from 0, so the block at byte 512 is sector 1, and 0 ends the chain.
        // The shape entries below count sectors from 1 instead.
        int next = b + 1 < blocks_.size() ? static_cast<int>(block_offset(b + 1) / 512) : 0;
        patch_word(out, at + 2, next);
        patch_word(out, at + 12, blocks_[b].sectors);
        // Unused entries of a block stay zero, which reads as used entries
        // named with NULs: fill them as free ones.
        size_t capacity = static_cast<size_t>(blocks_[b].sectors) * 32 - 1;
        for (size_t e = 0; e < capacity; ++e) {
            long eo = at + 16 * static_cast<long>(e + 1);
            std::string name(8, ' ');
            int sector = 0, word = 0;
            if (e < blocks_[b].entries.size()) {
                const Entry& en = blocks_[b].entries[e];
                if (!en.free) {
                    name = en.name;
                    name.resize(8, ' ');
                    if (en.shape >= 0) {
                        long so = shape_offset[static_cast<size_t>(en.shape)];
                        // Sector and word both count from 1. In the standard library the first
                        // shape takes 19 words from byte 1024, so the second starts at 1062:
                        // sector 1062 / 512 + 1 = 3, word 38 / 2 + 1 = 20.
                        sector = static_cast<int>(so / 512) + 1;
                        word = static_cast<int>(so % 512) / 2 + 1;
                    } else {
                        sector = en.sector;
                        word = en.word;
                    }
                }
            }
            out.replace(static_cast<size_t>(eo), 8, name);
            patch_word(out, eo + 8, sector);
            patch_word(out, eo + 10, word);
        }
    }
    return out;
}

// Keeps the low 16 bits of the value and grows the string with NULs if the word lies past its end.
void patch_word(std::string& bytes, long offset, int value) {
    if (bytes.size() < static_cast<size_t>(offset) + 2) bytes.resize(static_cast<size_t>(offset) + 2, '\0');
    bytes[static_cast<size_t>(offset)] = static_cast<char>(value & 0xff);
    bytes[static_cast<size_t>(offset) + 1] = static_cast<char>((value >> 8) & 0xff);
}

// The larger count decides how many steps are written: 2 outputs and 3 inputs give 2 + 3 * 10 = 32
// words.
Words class7_body(int outputs, int inputs, int px, int py, int xx, int xy) {
    int n = std::max(outputs, inputs);
    Words w{static_cast<int16_t>(outputs), static_cast<int16_t>(inputs)};
    for (int r = 1; r <= n; ++r) {
        w.push_back(static_cast<int16_t>(px + 10 * (r - 1)));
        w.push_back(static_cast<int16_t>(py));
        w.push_back(static_cast<int16_t>(xx + 10 * (r - 1)));
        w.push_back(static_cast<int16_t>(xy));
        w.resize(w.size() + 6, 0);  // the rest of the 10-word step
    }
    return w;
}

Words class8_body(int px, int py, int xx, int xy) {
    return Words{static_cast<int16_t>(px), static_cast<int16_t>(py), static_cast<int16_t>(xx),
                 static_cast<int16_t>(xy)};
}

ShapeLibrary standard_library() {
    ShapeLibrary lib;
    lib.shape({"OUTBLK", class8_body(-50, 0, -40, -10), 0, 0})
        .shape({"INBLK", class8_body(50, 0, 60, -10), 0, 0})
        .shape({"C7OUT", class7_body(2, 3), 0, 0})
        .shape({"C7IN", class7_body(0, 3), 0, 0})
        .shape({"TWICE", class7_body(1, 0), 0, 0})
        .shape({"TWICE", class7_body(4, 0), 0, 0});
    return lib;
}

std::string looping_library_bytes() {
    ShapeLibrary lib = standard_library();
    std::string bytes = lib.bytes();
    // The block lies at byte 512, so the link word gets 1, its own sector. Following the links
    // never reaches the closing 0.
    patch_word(bytes, lib.block_offset(0) + 2, static_cast<int>(lib.block_offset(0) / 512));
    return bytes;
}

// The directories and drives come before open_log, whose bare file name has to land in the
// temporary directory, where log() reads it.
Workspace::Workspace() {
    testutil::make_dirs(tmp / "c/QPT");
    dos::init_drives("C=" + tmp / "c", tmp.path());
    qlx::drawing_state() = qlx::DrawingState{};
    qlx::reset_shape_state();
    qlx::init_class_lines();
    qlx::open_log("TEST.LOG");
}

// Ends a capture that a test left open, so later output reaches the real stdout. The log is closed
// here because tmp is destroyed only after this body.
Workspace::~Workspace() {
    if (capturing_) (void)screen();
    qlx::reset_shape_state();
    qlx::close_log();
}

std::string Workspace::log() const {
    if (qlx::log_state().log) std::fflush(qlx::log_state().log);
    return testutil::read_file(tmp / "TEST.LOG");
}

// Googletest allows one stdout capture at a time, so an open one is ended and its text dropped.
// The flush keeps text buffered earlier out of the new capture.
void Workspace::start_screen() {
    if (capturing_) (void)screen();
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    capturing_ = true;
}

std::string Workspace::screen() {
    if (!capturing_) return {};
    capturing_ = false;
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace fixture
