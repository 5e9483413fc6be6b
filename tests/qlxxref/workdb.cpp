/*
 * Checks the work database, which files input and output references in hashed index and data files
 * and chains them per drawing through fileinfo.dat. The first tests compare the files byte for
 * byte with records built by the small helpers at the top. Later ones compare lookups with a plain
 * walk of the bucket chain, and a long run with LiteralDb, a simple model that does the same
 * filing on strings. Writes are held back in memory, so the files must be flushed or closed before
 * they are read. Offsets into the data files serve as links, with NO_RECORD (-1) as the end of a
 * chain.
 */
#include "qlxxref/workdb.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dos/drives.h"
#include "dos/names.h"
#include "qlxxref/log.h"
#include "qlxxref/queries.h"
#include "tests/qlxxref/fixture_tree.h"

namespace {

using namespace qlx;
using testutil::read_file;

// Lowest byte first. The cast to unsigned makes the shift well defined for negative links: -1
// gives four bytes of FFh, and 46 gives 2Eh and three zeros.
std::string le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    return s;
}

// Passing through uint16_t keeps the sign from spreading; the low two bytes are the same either
// way.
std::string le16(int16_t v) { return le32(static_cast<uint16_t>(v)).substr(0, 2); }

// A description record is 40 bytes: 32 of text filled up with zeros, the offset of its newest
// entry, and the offset of the next description in the same bucket.
std::string desc_bytes(const std::string& desc, int32_t first, int32_t next) {
    std::string s = desc;
    s.resize(32, '\0');
    return s + le32(first) + le32(next);
}

// An entry as the fixture files it: text, class and links set, block word 15
// at its default -1.
std::string entry_bytes(const std::string& ref, int16_t class_code, int32_t next_drawing, int32_t desc,
                        int32_t fileinfo, int32_t next_desc) {
    // An entry is 46 bytes: 1 leading byte, 11 of reference text, nine words and four links. That
    // is why the first description, written right behind the first entry, lies at offset 46.
    std::string s(1, '\0');
    std::string r = ref;
    r.resize(11, '\0');
    s += r;
    s += le16(0) + le16(0) + le16(0) + le16(0) + le16(-1) + le16(0) + le16(0) + le16(class_code) + le16(0);
    return s + le32(next_drawing) + le32(desc) + le32(fileinfo) + le32(next_desc);
}

// 56 bytes of path and three links make 68 bytes, so the second record begins at 68.
std::string fileinfo_bytes(const std::string& path, int32_t out, int32_t in, int32_t next) {
    std::string s = path;
    s.resize(56, '\0');
    return s + le32(out) + le32(in) + le32(next);
}

// A bucket is one 4-byte link, so bucket b starts at byte 4 * b of the index.
std::string bucket_of(const std::string& index, int b) { return index.substr(4 * b, 4); }

class WorkDbTest : public fixture::QlxTest {
protected:
    // Flushes first, because pages may still be held in memory, and looks for the upper-case name
    // under which the file lies on disk.
    std::string file(const char* name) {
        flush_work_files();
        return read_file(tmp / dos::to_upper(name));
    }
};

TEST_F(WorkDbTest, FilesTheFirstAndSecondReferenceOfADescription) {
    open_db();
    // A new index holds 64 buckets of -1, 256 bytes in all; a 0 would be a valid offset and could
    // not stand for an empty bucket.
    EXPECT_EQ(file("inptindx.dat"), [] {
        std::string s;
        for (int b = 0; b < 64; ++b) s += le32(-1);
        return s;
    }());
    file_ref('I', "FIC 101 PV", "10501A1A.DBF", 8, "K401-05.12");
    int b = hash_description("FIC 101 PV");
    // The bucket points at the description at 46, not at the entry at 0.
    EXPECT_EQ(bucket_of(file("inptindx.dat"), b), le32(46));
    EXPECT_EQ(file("inptfile.dat"), entry_bytes("K401-05.12", 8, -1, 46, 0, -1) + desc_bytes("FIC 101 PV", 0, -1));
    EXPECT_EQ(file("fileinfo.dat"), fileinfo_bytes("10501A1A.DBF", -1, 0, -1));

    // The same description again, from another drawing: a new entry at 86,
    // the description record rewritten, a second fileinfo record.
    file_ref('I', "FIC  101 PV", "L1\\P05\\10501A1A.DBF", 7, "K402-01.01");
    // The doubled blank folds away, so no second description is written and the first spelling
    // stays. The new entry lies at 46 + 40 = 86 and links back to the older one at 0, and the
    // description now starts its chain at 86.
    EXPECT_EQ(file("inptfile.dat"), entry_bytes("K401-05.12", 8, -1, 46, 0, -1) + desc_bytes("FIC 101 PV", 86, -1) +
                                        entry_bytes("K402-01.01", 7, -1, 46, 68, 0));
    // Drawings are told apart by their whole path: the same file name under L1\P05 gets its own
    // record, linked to the earlier one at 0.
    EXPECT_EQ(file("fileinfo.dat"),
              fileinfo_bytes("10501A1A.DBF", -1, 0, -1) + fileinfo_bytes("L1\\P05\\10501A1A.DBF", -1, 86, 0));
    EXPECT_EQ(work_db().fileinfo_head, 68);
    // Inputs leave the output side alone: its data file is empty and its index holds just the
    // empty buckets.
    EXPECT_EQ(file("ouptfile.dat"), "");
    EXPECT_EQ(file("ouptindx.dat").size(), 256u);
}

TEST_F(WorkDbTest, DrawingChainsAndFileinfoReuse) {
    open_db();
    file_ref('O', "A OUT", "10501A1A.DBF", 8, "R1");
    file_ref('I', "B IN", "10501A1A.DBF", 8, "R2");
    file_ref('O', "C OUT", "10501A1A.DBF", 8, "R3");
    file_ref('I', "D IN", "10502A1A.DBF", 8, "R4");
    WorkDb& db = work_db();
    // Four references from two drawings make two records, as a drawing's record is reused. Inputs
    // and outputs of a drawing hang on separate chains.
    ASSERT_EQ(db.fileinfo.size(), 2 * FILEINFO_RECORD_SIZE);
    // New records go to the front of the list, so the head is the second drawing and its link
    // leads to the first, at offset 0.
    FileinfoRecord second = read_fileinfo_at(db.fileinfo_head);
    EXPECT_EQ(f_name_text(second), "10502A1A.DBF");
    EXPECT_EQ(second.first_output, NO_RECORD);  // inputs only
    FileinfoRecord first = read_fileinfo_at(second.next);
    EXPECT_EQ(second.next, 0);
    EXPECT_EQ(first.next, NO_RECORD);
    // Output chain of the first drawing, newest first: C OUT, then A OUT.
    std::vector<std::string> outs;
    for (int32_t at = first.first_output; at != NO_RECORD;) {
        EntryRecord e = read_entry_at(db.output.data, at);
        EXPECT_EQ(e.fileinfo_offset, 0);
        outs.emplace_back(desc_text(read_description_at(db.output, e.desc_offset)));
        at = e.next_in_drawing;
    }
    EXPECT_EQ(outs, (std::vector<std::string>{"C OUT", "A OUT"}));
    EntryRecord in = read_entry_at(db.input.data, first.first_input);
    EXPECT_EQ(ref_text(in), "R2");
    // D IN belongs to the other drawing, so B IN ends the input chain here although a later input
    // was filed.
    EXPECT_EQ(in.next_in_drawing, NO_RECORD);
}

TEST_F(WorkDbTest, DescriptionEqualityAndHash) {
    // The result follows strcmp in that 0 means equal. Leading white space is ignored and an inner
    // or trailing run shrinks to its last character, so "AB\t CD" equals "AB CD" but not "AB\tCD".
    struct Case {
        const char* a;
        const char* b;
        int same;
    } cases[] = {
        {"AB  CD  EF", "AB CD EF", 0}, {"AB CD", "ABCD", 1},     {"  AB CD", "AB CD", 0},
        {"\t\nAB", "AB", 0},           {"AB \tCD", "AB\tCD", 0},  // a run counts as its last character
        {"AB\t CD", "AB\tCD", 1},      {"AB CD ", "AB CD", 1},    // trailing white space counts
        {"AB CD  ", "AB CD ", 0},      {"ab", "AB", 1},          {"", "   ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "|" + c.b);
        EXPECT_EQ(same_description(c.a, c.b), c.same);
        // Equality must not depend on which side is the stored text.
        EXPECT_EQ(same_description(c.b, c.a), c.same);
        if (c.same == 0) {
            // Equal descriptions must share a bucket, or a lookup would search the wrong chain.
            // The reverse is not required: unequal ones may collide.
            EXPECT_EQ(hash_description(c.a), hash_description(c.b));
        }
    }
    // These two are different descriptions with one hash, since white space adds nothing to the
    // sum.
    EXPECT_EQ(hash_description("AB CD "), hash_description("AB CD"));
    // 'A' + 'B' = 131; characters above 127 count negative: 'A' + 0xFF = 64.
    EXPECT_EQ(hash_description("AB"), 131 & 0x3F);
    EXPECT_EQ(hash_description("A\xFF"), 0);
    EXPECT_EQ(is_blank_description(std::string(30, ' ')), 1);
    EXPECT_EQ(is_blank_description(""), 1);
    EXPECT_EQ(is_blank_description(" \t\r\v\f\n"), 1);
    EXPECT_EQ(is_blank_description("  \xA0 "), 0);
}

// The lookup by the bucket chain, walked on the files themselves.
int32_t chain_lookup(Store& store, const std::string& desc) {
    // Follows next_desc from the bucket head and returns the offset of the first equal
    // description, or NO_RECORD. It is the slow but simple yardstick for find_description.
    for (int32_t at = read_bucket(store, hash_description(desc)); at != NO_RECORD;) {
        DescriptionRecord r = read_description_at(store, at);
        if (same_description(desc, desc_text(r)) == 0) return at;
        at = r.next_desc;
    }
    return NO_RECORD;
}

TEST_F(WorkDbTest, FindsDescriptionsAcrossHashCollisions) {
    open_db();
    Store& out = work_db().output;
    // All of one character sum: one bucket, distinct descriptions.
    std::vector<std::string> colliding = {"AB", "BA", "A B", "@C", "C@", "B A "};
    for (const auto& d : colliding) file_ref('O', d, "10501A1A.DBF", 8, "X");
    int b = hash_description("AB");
    for (const auto& d : colliding) EXPECT_EQ(hash_description(d), b);
    // "A B" and "B A " are new descriptions; "AB" twice would not be.
    std::vector<std::string> chain;
    // A new description is put at the head of its bucket, so the walk meets them in the reverse of
    // the filing order.
    for (int32_t at = read_bucket(out, b); at != NO_RECORD;) {
        DescriptionRecord r = read_description_at(out, at);
        chain.emplace_back(desc_text(r));
        at = r.next_desc;
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"B A ", "C@", "@C", "A B", "BA", "AB"}));
    for (const auto& d : colliding) {
        DescriptionRecord r;
        int32_t off = 12345;
        // A result of 2 means found; the record and offset are filled in then.
        ASSERT_EQ(find_description(out, d, r, off), 2) << d;
        EXPECT_EQ(desc_text(r), d);
        EXPECT_EQ(off, chain_lookup(out, d));
    }
    DescriptionRecord untouched;
    int32_t off = 777;
    // "B A " was filed with a trailing blank, which counts, so "B A" is not found. A miss must
    // leave the record and the offset as they were.
    EXPECT_EQ(find_description(out, "B A", untouched, off), 1);
    EXPECT_EQ(off, 777);
    EXPECT_EQ(untouched.first_entry, NO_RECORD);
    // Equal under the folding rule: found, and a second entry of it.
    EXPECT_EQ(find_description(out, "  A  B", untouched, off), 2);
    file_ref('O', "A  B", "10502A1A.DBF", 8, "Y");
    // Six new descriptions take 46 + 40 = 86 bytes each; the seventh reference meets a known one
    // and adds just its 46-byte entry, 562 bytes in all.
    EXPECT_EQ(work_db().output.data.size(), 6 * 86 + 46);
}

TEST_F(WorkDbTest, LookupsAgreeWithTheChainWalk) {
    open_db();
    Store& in = work_db().input;
    std::vector<std::string> filed;
    // A fixed seed repeats the same sequence on each run, so a failure can be reproduced. The
    // unsigned arithmetic wraps around by definition.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    // Few characters and short lengths make repeats, collisions and odd white runs frequent. The %
    // 6 below leaves out the terminating zero of the array.
    const char alphabet[] = "AB \t1\x90";
    for (int i = 0; i < 400; ++i) {
        std::string d;
        int len = 1 + next() % 8;
        // The low bits of such a generator repeat after short periods, so the higher ones are
        // used.
        for (int k = 0; k < len; ++k) d += alphabet[(next() >> 8) % 6];
        filed.push_back(d);
        file_ref('I', d, "1050" + std::to_string(i % 7) + "A1A.DBF", 8, "R");
    }
    for (const auto& d : filed) {
        DescriptionRecord r;
        int32_t off = NO_RECORD;
        int found = find_description(in, d, r, off);
        int32_t expect = chain_lookup(in, d);
        // Any result other than 2 counts as not found. The offset is compared as well, since
        // finding a different equal-looking record would also be wrong.
        ASSERT_EQ(found == 2 ? off : NO_RECORD, expect) << d;
    }
    for (const char* d : {"ZZ", "A  B  1", " "}) {
        DescriptionRecord r;
        int32_t off = NO_RECORD;
        int found = find_description(in, d, r, off);
        EXPECT_EQ(found == 2 ? off : NO_RECORD, chain_lookup(in, d)) << d;
    }
}

TEST_F(WorkDbTest, LookupsAgreeWithTheChainWalkAsTheIndexGrows) {
    open_db();
    Store& out = work_db().output;
    std::vector<std::string> filed;
    for (int i = 0; i < 3000; ++i) {
        // Full-length descriptions among short ones, white runs inside.
        std::string d = "TAG " + std::to_string(i) + (i % 3 ? "" : "  FLOW   ALARM   HIGH  ");
        // Cuts to the length a record can hold; taking the minimum keeps short descriptions from
        // being padded with zeros.
        d.resize(std::min<size_t>(d.size(), DESC_LEN));
        filed.push_back(d);
        file_ref('O', d, "1050" + std::to_string(i % 7) + "A1A.DBF", 8, "R");
    }
    filed.push_back(" TAG  12");                               // folds to a filed one
    filed.push_back("TAG 3 FLOW ALARM HIGH AND MUCH LONGER");  // longer than any record
    for (const auto& d : filed) {
        DescriptionRecord r;
        int32_t off = NO_RECORD;
        int found = find_description(out, d, r, off);
        ASSERT_EQ(found == 2 ? off : NO_RECORD, chain_lookup(out, d)) << d;
    }
}

// The database as the algorithms describe it, one record at a time on
// plain byte files: chain walks for every lookup, the fileinfo list walked
// for every link, every write at once. What it leaves must be what the
// database leaves on disk.
struct LiteralDb {
    struct File {
        std::string bytes;
        void write(int32_t at, const uint8_t* p, size_t n) {
            // Writing past the end grows the file and fills a gap with zeros; writing inside it
            // replaces bytes in place.
            if (bytes.size() < at + n) bytes.resize(at + n, '\0');
            bytes.replace(at, n, reinterpret_cast<const char*>(p), n);
        }
        // The pointer goes into the string and may dangle after the next write, so callers decode
        // into a record of their own at once.
        const uint8_t* at(int32_t off) const { return reinterpret_cast<const uint8_t*>(bytes.data() + off); }
        int32_t get32(int32_t off) const {
            uint32_t u = 0;
            for (int i = 0; i < 4; ++i) u |= uint32_t(at(off)[i]) << (8 * i);
            return int32_t(u);
        }
        void put32(int32_t off, int32_t v) {
            uint8_t b[4];
            for (int i = 0; i < 4; ++i) b[i] = uint8_t(uint32_t(v) >> (8 * i));
            write(off, b, 4);
        }
    };
    File index[2], data[2], fileinfo;  // [0] inputs, [1] outputs
    int32_t head = NO_RECORD;

    LiteralDb() {
        for (int b = 0; b < NUM_BUCKETS; ++b) {
            // Both indexes start with empty buckets, as the real ones do once the database is
            // opened.
            index[0].put32(4 * b, NO_RECORD);
            index[1].put32(4 * b, NO_RECORD);
        }
    }
    int32_t find(int s, std::string_view desc, DescriptionRecord& out) const {
        for (int32_t at = index[s].get32(4 * hash_description(desc)); at != NO_RECORD;) {
            DescriptionRecord r = decode_description(data[s].at(at));
            if (same_description(desc, desc_text(r)) == 0) {
                // out is set on a match only; after a miss the caller must not use it.
                out = r;
                return at;
            }
            at = r.next_desc;
        }
        return NO_RECORD;
    }
    void write_entry(int s, int32_t at, const EntryRecord& e) {
        uint8_t b[ENTRY_RECORD_SIZE];
        encode(e, b);
        data[s].write(at, b, sizeof b);
    }
    void write_desc(int s, int32_t at, const DescriptionRecord& r) {
        uint8_t b[DESC_RECORD_SIZE];
        encode(r, b);
        data[s].write(at, b, sizeof b);
    }
    // Files one reference in two steps: entry and description first, then the link to the drawing.
    // It returns the offset of the new entry and changes rec and e on the way, so callers pass
    // copies of their own.
    int32_t file(char direction, DescriptionRecord& rec, EntryRecord& e, const std::string& path) {
        int s = direction == 'I' ? 0 : 1;
        DescriptionRecord stored;
        int32_t d = find(s, desc_text(rec), stored);
        int32_t end = int32_t(data[s].bytes.size());
        if (d == NO_RECORD) {
            // The description will follow the entry directly, so its offset is known before either
            // is written.
            e.desc_offset = end + ENTRY_RECORD_SIZE;
            write_entry(s, end, e);
            rec.first_entry = end;
            int bucket = hash_description(desc_text(rec));
            // The old bucket head must be read before the bucket is overwritten below; otherwise
            // the rest of the chain would be lost.
            rec.next_desc = index[s].get32(4 * bucket);
            write_desc(s, end + ENTRY_RECORD_SIZE, rec);
            index[s].put32(4 * bucket, end + ENTRY_RECORD_SIZE);
        } else {
            // The new entry goes in front of the older ones. The stored record is written back,
            // not rec, so the text as first filed is kept; rec just carries the entry's offset on
            // to the linking step.
            e.next_in_desc = stored.first_entry;
            stored.first_entry = end;
            rec.first_entry = end;
            e.desc_offset = d;
            write_entry(s, end, e);
            write_desc(s, d, stored);
        }
        int32_t at = head;
        FileinfoRecord info;
        while (at != NO_RECORD) {
            info = decode_fileinfo(fileinfo.at(at));
            if (f_name_text(info) == path) break;
            at = info.next;
        }
        if (at == NO_RECORD) {
            info = FileinfoRecord{};
            set_field(info.f_name.data(), info.f_name.size(), path);
            // The link takes the old head before the next line moves the head to the new record at
            // the end of the file.
            info.next = head;
            at = head = int32_t(fileinfo.bytes.size());
        }
        e.fileinfo_offset = at;
        // A reference into info, so that setting it below changes the record that is then encoded:
        // the new entry becomes the first of its direction for this drawing.
        int32_t& first = s == 0 ? info.first_input : info.first_output;
        e.next_in_drawing = first;
        first = rec.first_entry;
        // The entry is written a second time, because its drawing links are known only now.
        write_entry(s, rec.first_entry, e);
        uint8_t b[FILEINFO_RECORD_SIZE];
        encode(info, b);
        fileinfo.write(at, b, sizeof b);
        return rec.first_entry;
    }
};

TEST_F(WorkDbTest, FilesMatchTheRecordByRecordAlgorithms) {
    // Enough references that held-back pages reach the file mid-run and are
    // rewritten later; descriptions equal under folding, reused drawings,
    // and entries updated in place as the resolution does.
    open_db();
    WorkDb& db = work_db();
    LiteralDb lit;
    uint32_t seed = 99;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    std::vector<std::pair<char, int32_t>> filed;
    for (int i = 0; i < 26000; ++i) {
        char direction = next() % 8 == 0 ? 'O' : 'I';
        std::string desc = "SIG" + std::to_string(next() % 2500);
        // White space after SIG makes a different description, and its last character decides
        // which: a blank or a tab. The leading blanks added below fold away and lead back to a
        // known one.
        if (next() % 3 == 0) desc.insert(3, next() % 2 ? "  " : " \t");
        if (next() % 5 == 0) desc = "  " + desc;
        std::string path = (next() % 2 ? "P05\\" : "") + std::string("1050") + std::to_string(next() % 10) + "A" +
                           std::to_string(next() % 4) + "A.DBF";
        DescriptionRecord r1, r2;
        set_field(r1.desc.data(), r1.desc.size(), desc);
        // Both sides start from equal copies, as filing alters the record and the entry it is
        // given.
        r2 = r1;
        EntryRecord e1;
        e1.class_ = int16_t(7 + next() % 2);
        e1.ref_number = int16_t(i);
        e1.ref_text[0] = char('A' + next() % 26);
        EntryRecord e2 = e1;
        add_entry(r1, e1, direction == 'I' ? db.input : db.output);
        link_to_fileinfo(path, e1, r1, direction);
        // Stops at the first offset that differs, since all later ones would be off as well.
        ASSERT_EQ(lit.file(direction, r2, e2, path), r1.first_entry);
        filed.emplace_back(direction, r1.first_entry);
        // Every seventh round changes some earlier entry on both sides, often one whose page may
        // already have gone to the file.
        if (i % 7 == 0) {
            auto [dir, at] = filed[next() % filed.size()];
            int s = dir == 'I' ? 0 : 1;
            WorkFile& data = s == 0 ? db.input.data : db.output.data;
            EntryRecord e = read_entry_at(data, at);
            e.resolved = uint8_t(1 + next() % 2);
            ++e.placed;
            write_entry_at(at, e, data);
            lit.write_entry(s, at, e);
        }
    }
    // Closing brings the held-back pages to disk; comparing before that would miss them.
    close_work_files();
    // The order has to match WORK_FILE_NAMES: input index, input data, output index, output data,
    // fileinfo.
    const std::string* expect[5] = {&lit.index[0].bytes, &lit.data[0].bytes, &lit.index[1].bytes, &lit.data[1].bytes,
                                    &lit.fileinfo.bytes};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(read_file(tmp / dos::to_upper(WORK_FILE_NAMES[i])) == *expect[i]) << WORK_FILE_NAMES[i];
    // Proves that the run was large enough to exceed the limit on held-back pages; with fewer
    // rounds the test would pass without trying that path.
    EXPECT_GT(lit.data[0].bytes.size(), MAX_DIRTY_PAGES * WORK_PAGE_SIZE);
    EXPECT_EQ(db.fileinfo_head, lit.head);
}

TEST_F(WorkDbTest, ModuleQueries) {
    open_db();
    file_ref('O', "OUT1", "L1\\P05\\10501A1A.DBF", 8, "R");
    file_ref('I', "IN7", "10502B1A.DBF", 7, "R");
    file_ref('I', "IN7", "10503B1A.DBF", 8, "R");
    // 10501A1A and 10501B2A are drawings of one module, so the output counts as a duplicate; the
    // directory part of the path plays no role. The next check asks for another module.
    EXPECT_EQ(is_duplicate_output("OUT1", "10501B2A.DBF"), 1);
    EXPECT_EQ(is_duplicate_output("OUT1", "P05\\10502A1A.DBF"), 0);
    EXPECT_EQ(is_duplicate_output("OUT2", "10501A1A.DBF"), 0);
    EXPECT_EQ(is_class7_in_module("IN7", "10502Z9Z.DBF"), 1);
    EXPECT_EQ(is_class7_in_module("IN7", "10503B1A.DBF"), 0);  // class 8 there
    // OUT1 was filed as an output, and this query looks among the inputs.
    EXPECT_EQ(is_class7_in_module("OUT1", "10501A1A.DBF"), 0);
}

TEST_F(WorkDbTest, WorkFilesAreDeletedWhereTheyWereMade) {
    testutil::make_dirs(tmp / "DWG");
    testutil::write_file(tmp / "DWG/INPTINDX.DAT", "keep");
    open_db();
    // Leaves the directory in which the files were made. Deleting by bare name would now hit the
    // file of the same name in DWG, which must survive.
    ASSERT_EQ(dos::change_dir("DWG"), 0);
    close_work_files();
    delete_work_files();
    for (const char* name : WORK_FILE_NAMES) EXPECT_FALSE(testutil::file_exists(tmp / dos::to_upper(name))) << name;
    EXPECT_EQ(read_file(tmp / "DWG/INPTINDX.DAT"), "keep");
}

TEST_F(WorkDbTest, HeldBackWritesReachTheFilesAtTheEnd) {
    // However the program ends, also after a fatal end caught at main.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        open_db();
        for (int i = 0; i < 3; ++i) file_ref('O', "D" + std::to_string(i), "10501A1A.DBF", 8, "R");
        // Nothing is flushed or closed by hand: std::exit itself must bring the held-back writes
        // to disk.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Three new descriptions, each with one entry, but one drawing and so a single fileinfo
    // record.
    EXPECT_EQ(read_file(tmp / "OUPTFILE.DAT").size(), 3u * (ENTRY_RECORD_SIZE + DESC_RECORD_SIZE));
    EXPECT_EQ(read_file(tmp / "FILEINFO.DAT").size(), size_t(FILEINFO_RECORD_SIZE));

    // Past the held-back limit the files follow without a flush.
    open_db();
    for (int i = 0; i < 20000; ++i) file_ref('I', "D" + std::to_string(i), "10501A1A.DBF", 8, "R");
    // Read without file(), which would flush and hide whether the limit did its work.
    EXPECT_GT(read_file(tmp / "INPTFILE.DAT").size(), MAX_DIRTY_PAGES * WORK_PAGE_SIZE);
    close_work_files();
    EXPECT_EQ(read_file(tmp / "INPTFILE.DAT"), work_db().input.data.image);
}

TEST_F(WorkDbTest, FailuresEndTheRun) {
    // A work file that cannot be opened.
    testutil::make_dirs(tmp / "OUPTFILE.DAT");
    int code = 0;
    // A directory in place of the file makes the open fail. The input files come earlier in the
    // order, so they already exist by then.
    std::string screen = screen_of([] { open_work_files(); }, &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(screen, "Unable to open ouptfile.dat\n");
    EXPECT_TRUE(testutil::file_exists(tmp / "INPTFILE.DAT"));
    ::rmdir((tmp / "OUPTFILE.DAT").c_str());
    // Drops the half-opened state so that the next part can open all files afresh.
    reset_work_db();

    // An index that was never filled: the lookup's own messages.
    open_work_files();
    // The files are open but the index is still empty, so reading a bucket fails: "AB" hashes to
    // 131 & 63 = 3, whose link would start at byte 12.
    screen = screen_of(
        [] {
            DescriptionRecord r;
            int32_t o;
            find_description(work_db().input, "AB", r, o);
        },
        &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(screen, "PROB: AB 12\nError on index read ... Exiting\n");

    // A chain pointing past the end of its file.
    init_store_indexes();
    // Nothing has been filed as an output, so even offset 0 lies past the end.
    screen = screen_of([] { read_entry_at(work_db().output.data, 0); }, &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(screen, "Error on work file ouptfile.dat ... Exiting\n");

    // A write that fails (a full disk): in the log too, once it exists.
    ASSERT_TRUE(open_log("10501xrf.log"));
    {
        // 300 bytes leave room for the 256-byte index, but not for the 10 * 86 = 860 bytes of
        // input data, so inptfile.dat is the file named. The braces lift the limit again before
        // the log is closed.
        fixture::FileSizeLimit limit(300);
        screen = screen_of(
            [this] {
                for (int i = 0; i < 10; ++i) file_ref('I', "D" + std::to_string(i), "10501A1A.DBF", 8, "R");
                // Ten references stay in memory, so the failing write comes with this flush.
                flush_work_files();
            },
            &code);
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(screen, "Error on work file inptfile.dat ... Exiting\n");
    close_log();
    // The log line carries an extra carriage return that the screen text lacks.
    EXPECT_EQ(read_file(tmp / "10501XRF.LOG"), "Error on work file inptfile.dat ... Exiting\n\r");
}

}  // namespace
