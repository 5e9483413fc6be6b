/*
 * Turns the shape name stored in a block into a shape number, a direction and a reference count.
 * get_fnct_cde leads the work: its first call copies the library directory, then the name is
 * looked up, the shape is loaded, and the block's class record tells where in the body to look.
 * The loaded shape stays in the one ShapeState, where the accessors read it until the next lookup
 * replaces or clears it. Names and shapes are remembered for the whole run, so repeated blocks
 * cost no further walk or file read.
 */
#include "qlxxref/shape.h"

#include <cstring>
#include <set>

#include "common/little_endian.h"
#include "dos/files.h"
#include "qlxxref/drawing.h"
#include "qlxxref/log.h"

namespace qlx {
namespace {

using qpt::get_le16;
using qpt::get_le16s;

// The mask keeps the low 16 bits, so a negative number is stored in two's complement: -1 becomes
// FF FF.
void put16(unsigned char* p, int v) { qpt::put_le16(p, static_cast<uint16_t>(v & 0xffff)); }

// For messages only; the lookup itself compares all eight characters, blanks included.
std::string trimmed(std::string name) {
    size_t end = name.find('\0');
    if (end != std::string::npos) name.resize(end);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// Drops just the current shape. The directory records, both caches and the open files stay for the
// next lookup.
void clear_shape(ShapeState& s) {
    s.have_shape = false;
    s.header.fill(0);
    s.body.clear();
    s.body.shrink_to_fit();
    s.current_class = nullptr;
}

// Chains each record to the one before it: the first has offset 0 and link -1, the second offset
// 22 and link 0, and head then holds 22.
void append_direct_record(ShapeState& s, const unsigned char* entry, int16_t number) {
    ShapeDirRecord r;
    std::memcpy(r.entry.data(), entry, LBR_ENTRY_BYTES);
    r.link = s.head;
    r.shape_number = number;
    r.offset = static_cast<int32_t>(s.records.size()) * DIRECT_RECORD_BYTES;
    unsigned char bytes[DIRECT_RECORD_BYTES];
    std::memcpy(bytes, entry, LBR_ENTRY_BYTES);
    // The 32-bit link goes out as two words, low word first; -1 fills all four bytes with FF.
    put16(bytes + 16, r.link & 0xffff);
    put16(bytes + 18, (r.link >> 16) & 0xffff);
    put16(bytes + 20, number);
    if (std::fwrite(bytes, 1, sizeof bytes, s.direct) != sizeof bytes) {
        log_message("Error on work file %s ... Exiting\n", DIRECT_FILE);
        fatal_exit(1);
    }
    // The vector must stay in step with the file, since find_record turns an offset into an index
    // by dividing by the record size.
    s.records.push_back(r);
    s.head = r.offset;
}

// Copies the library's directory into direct.dat. The walk ends at a
// directory block whose size is 0, at the end of the file or a partial entry,
// and where it would read a sector of a directory block read before, so a
// damaged library can neither loop nor make direct.dat grow without end.
void build_directory(ShapeState& s) {
    s.first_call = false;
    s.library = dos::fopen(SHAPE_LIBRARY, "rb");
    if (!s.library) {
        log_message("Can't open SHAPE.LBR ... Exiting\n");
        fatal_exit(1);
    }
    s.direct = dos::fcreate_no_follow(DIRECT_FILE, "w+b");
    if (!s.direct) {
        log_message("Can't open %s\n", DIRECT_FILE);
        fatal_exit(1);
    }
    std::set<long> seen_sectors;
    long block = LBR_SECTOR_BYTES;
    // Counts shape entries from 1 across all directory blocks, free ones included and block
    // headers not.
    int position = 1;
    unsigned char entry[LBR_ENTRY_BYTES];
    for (;;) {
        if (seen_sectors.count(block / LBR_SECTOR_BYTES) || std::fseek(s.library, block, SEEK_SET) != 0) break;
        // Sectors of the block being read are collected apart. A sector holds 32 entries, so if it
        // counted as seen at once, its second entry would already end the walk.
        std::set<long> this_block;
        this_block.insert(block / LBR_SECTOR_BYTES);
        if (std::fread(entry, 1, LBR_ENTRY_BYTES, s.library) != LBR_ENTRY_BYTES) break;
        long next = get_le16(entry + 2);
        long sectors = get_le16(entry + 12);
        if (sectors == 0) break;
        // One entry less for the block's header, which has just been read: two sectors hold 64
        // entries and leave 63.
        long left = sectors * LBR_ENTRIES_PER_SECTOR - 1;
        long offset = block + LBR_ENTRY_BYTES;
        bool ended = false;
        for (; left > 0; --left, offset += LBR_ENTRY_BYTES) {
            long sector = offset / LBR_SECTOR_BYTES;
            if (seen_sectors.count(sector) || std::fread(entry, 1, LBR_ENTRY_BYTES, s.library) != LBR_ENTRY_BYTES) {
                ended = true;
                break;
            }
            this_block.insert(sector);
            // A free entry gets no record but uses up its position, so used, free, used yields the
            // shape numbers 1 and 3.
            if (entry[0] == ' ') {
                ++position;
                continue;
            }
            int16_t number = 0;
            if (position <= MAX_SHAPE_NUMBER) number = static_cast<int16_t>(position++);
            append_direct_record(s, entry, number);
        }
        seen_sectors.insert(this_block.begin(), this_block.end());
        if (ended || next == 0) break;
        // This sector number counts from 0, unlike the one in a shape entry, which counts from 1.
        block = next * LBR_SECTOR_BYTES;
    }
    // Buffered writes may fail only when they are flushed, so the result is checked here as well.
    if (std::fflush(s.direct) != 0) {
        log_message("Error on work file %s ... Exiting\n", DIRECT_FILE);
        fatal_exit(1);
    }
}

// The record of the name, walking from the head through the links.
const ShapeDirRecord* find_record(const ShapeState& s, const std::string& name) {
    int32_t at = s.head;
    size_t steps = 0;
    // Starting at the newest record means that of two entries with one name the later in the
    // library wins. The step limit ends the walk even if the links formed a ring. The name must
    // have at least eight characters, as memcmp reads that many.
    while (at >= 0 && at % DIRECT_RECORD_BYTES == 0 && steps++ <= s.records.size()) {
        size_t index = static_cast<size_t>(at / DIRECT_RECORD_BYTES);
        if (index >= s.records.size()) break;
        const ShapeDirRecord& r = s.records[index];
        if (std::memcmp(r.entry.data(), name.data(), SHAPE_NAME_CHARS) == 0) return &r;
        at = r.link;
    }
    return nullptr;
}

bool read_shape(ShapeState& s, long start);

// Loads the shape's header and body (read once per run); false for a bad shape.
bool load_shape(ShapeState& s, const ShapeDirRecord& r) {
    long sector = get_le16(r.entry.data() + 8);
    long word = get_le16(r.entry.data() + 10);
    // Sector and word both count from 1: sector 3, word 5 starts at 2 * 512 + 2 * 4 = 1032.
    long start = (sector - 1) * LBR_SECTOR_BYTES + 2 * (word - 1);
    auto it = s.loaded.find(start);
    if (it == s.loaded.end()) {
        ShapeState::LoadedShape shape;
        // A failed read is remembered too, so a bad shape is not read again for later blocks.
        // Header and body may be partly filled then, and the caller has to clear them.
        shape.sound = read_shape(s, start);
        shape.header = s.header;
        shape.body = s.body;
        it = s.loaded.emplace(start, std::move(shape)).first;
    }
    s.header = it->second.header;
    s.body = it->second.body;
    return it->second.sound;
}

// Reads a shape's header and body from the library; false for a bad shape.
bool read_shape(ShapeState& s, long start) {
    unsigned char head[2 * SHAPE_HEADER_WORDS];
    // A sector number of 0 can give a negative start, which is refused before seeking.
    if (start < 0 || std::fseek(s.library, start, SEEK_SET) != 0 ||
        std::fread(head, 1, sizeof head, s.library) != sizeof head)
        return false;
    for (int k = 0; k < SHAPE_HEADER_WORDS; ++k) s.header[k] = get_le16s(head + 2 * k);
    long body_words = long(s.header[SHAPE_LENGTH_WORD]) - SHAPE_HEADER_WORDS;
    // The stored length includes the 15 header words, so 19 is the smallest accepted. Testing here
    // also stops a negative length before it is turned into a vector size.
    if (body_words < MIN_SHAPE_BODY_WORDS) return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(2 * body_words));
    if (std::fread(bytes.data(), 1, bytes.size(), s.library) != bytes.size()) return false;
    s.body.resize(static_cast<size_t>(body_words));
    for (long k = 0; k < body_words; ++k) s.body[k] = get_le16s(bytes.data() + 2 * k);
    return true;
}

}  // namespace

ShapeState& shape_state() {
    static ShapeState s;
    return s;
}

void reset_shape_state() {
    ShapeState& s = shape_state();
    // The files are closed first, because the assignment below overwrites the only pointers to
    // them.
    if (s.library) std::fclose(s.library);
    if (s.direct) std::fclose(s.direct);
    s = ShapeState{};
}

std::string block_shape_name(const int16_t* block) { return words_text(block + BLOCK_SHAPE_NAME, SHAPE_NAME_CHARS); }

int get_fnct_cde(const int16_t* block, int16_t& shape_number, char& direction, int16_t& reference_count) {
    ShapeState& s = shape_state();
    shape_number = 0;
    direction = 0;
    reference_count = 0;
    // Cleared before anything can fail, so no failed lookup leaves the previous block's shape
    // behind.
    clear_shape(s);
    if (s.first_call) build_directory(s);

    std::string name = block_shape_name(block);
    uint64_t key = 0;
    // The eight name bytes serve as the key as they are, so case and padding count. The name must
    // be at least that long.
    std::memcpy(&key, name.data(), sizeof key);
    auto known = s.found.find(key);
    if (known == s.found.end()) {
        const ShapeDirRecord* walked = find_record(s, name);
        // -1 records a missing name, so the chain is walked once for it, while the message still
        // appears for each block.
        known = s.found.emplace(key, walked ? walked - s.records.data() : -1L).first;
    }
    const ShapeDirRecord* r = known->second >= 0 && static_cast<size_t>(known->second) < s.records.size()
                                  ? &s.records[static_cast<size_t>(known->second)]
                                  : nullptr;
    if (!r) {
        log_message("Shape %s not found in SHAPE.LBR ... skipping\n", trimmed(name).c_str());
        return SHAPE_NOT_FOUND;
    }
    // Clears again, because load_shape may already have filled in the header and body.
    auto bad = [&] {
        clear_shape(s);
        log_message("Bad shape %s in SHAPE.LBR ... skipping\n", trimmed(name).c_str());
        return SHAPE_BAD;
    };
    if (!load_shape(s, *r)) return bad();

    const ClassRecord* cls = find_class(block[0]);
    if (!cls) {
        log_message("internal program error in get_fnct_cde\n");
        fatal_exit(1);
    }
    s.current_class = cls;

    char dir;
    int count;
    // Such a class keeps two counts side by side in the body, outputs first. Outputs take
    // precedence: counts of 3 and 2 give 'O' with 3 references, and the inputs matter only when
    // there are no outputs.
    if (cls->slots[SLOT_COUNT_OFFSET].name == "COUNT_OFFSET") {
        int k = eval_slot(*cls, SLOT_COUNT_OFFSET, 1);
        if (!shape_body_has(k, 2)) return bad();
        int outputs = s.body[k], inputs = s.body[k + 1];
        if (outputs > 0) {
            dir = 'O';
            count = outputs;
        } else if (inputs > 0) {
            dir = 'I';
            count = inputs;
        } else {
            log_message("Counts are both zero in get_fcnt_cde\n");
            fatal_exit(1);
        }
    } else {
        int k = eval_slot(*cls, SLOT_XREF_LOC, 1);
        if (!shape_body_has(k, 2)) return bad();
        // Moves the reference point from shape to drawing coordinates: point 30, origin 10 and
        // block x 200 give 220.
        int px = s.body[k] + block[BLOCK_X] - s.header[SHAPE_ORIGIN_X];
        int py = s.body[k + 1] + block[BLOCK_Y] - s.header[SHAPE_ORIGIN_Y];
        int point_dist, block_dist, unused;
        to_zone(px, py, point_dist, unused, 0);
        to_zone(block[BLOCK_X], block[BLOCK_Y], block_dist, unused, 0);
        // Without counts, position decides: the point is an output if its distance is smaller than
        // the block's, and an input if it is equal or larger.
        dir = point_dist < block_dist ? 'O' : 'I';
        count = 1;
    }
    for (int ref = 1; ref <= count; ++ref)
        if (!shape_body_has(eval_slot(*cls, SLOT_XREF_LOC, ref), 4)) return bad();

    // Set last, after every check has passed, because current_class_record gives null until then.
    s.have_shape = true;
    shape_number = r->shape_number;
    direction = dir;
    reference_count = static_cast<int16_t>(count);
    return SHAPE_OK;
}

int is_excluded_block(const int16_t* block) {
    if (block[0] != 8) return 0;
    std::string name = block_shape_name(block);
    for (const char* excluded : {"BPB     ", "BDIND   ", "BDOUT   ", "BDIN    "})
        if (name == excluded) return 1;
    return 0;
}

const ClassRecord* current_class_record() {
    const ShapeState& s = shape_state();
    return s.have_shape ? s.current_class : nullptr;
}

const std::array<int16_t, SHAPE_HEADER_WORDS>& shape_header() { return shape_state().header; }
const std::vector<int16_t>& shape_body() { return shape_state().body; }

bool shape_body_has(int k, int count) {
    const ShapeState& s = shape_state();
    // Negative values are ruled out first and the sum is formed in size_t, so a large k cannot
    // overflow int and appear to fit.
    return k >= 0 && count >= 0 && static_cast<size_t>(k) + static_cast<size_t>(count) <= s.body.size();
}

int16_t shape_body_word(int k) { return shape_body_has(k, 1) ? shape_state().body[static_cast<size_t>(k)] : 0; }

}  // namespace qlx
