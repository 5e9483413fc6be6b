// The table build on small drawings: which blocks are taken, which
// references are filed (with which fields), and which are reported.
#include "qlxxref/tablebuild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dos/files.h"
#include "qlxxref/drawing.h"
#include "qlxxref/reftext.h"
#include "qlxxref/workdb.h"
#include "tests/qlxxref/fixture_phases.h"

namespace {

using fixture::Drawing;
using fixture::sheet_frame;
using fixture::Words;

class TableBuild : public fixture::PhaseTest {
protected:
    // The entries of a description, newest first.
    std::vector<qlx::EntryRecord> entries(qlx::Store& store, const std::string& desc) {
        std::vector<qlx::EntryRecord> out;
        qlx::DescriptionRecord rec;
        int32_t off;
        if (qlx::find_description(store, desc, rec, off) != 2) return out;
        for (int32_t at = rec.first_entry; at != qlx::NO_RECORD;) {
            out.push_back(qlx::read_entry_at(store.data, at));
            at = out.back().next_in_desc;
        }
        return out;
    }
};

TEST_F(TableBuild, TakesBlocksFilesReferencesAndReportsBlanksAndDuplicates) {
    // 10501A1A: a class-7 output block of two outputs (word 15 = 42), a
    // class-8 output repeating its first description, blocks passed over
    // silently (word 15 = 7FFFh, a BPB block, a text record), and a class-7
    // input block whose second description is blank.
    Words c7out = fixture::class7_block("C7OUT", 1000, 2000, {"A", "B"});
    c7out[15] = 42;
    Words again = fixture::class8_block("OUTBLK", 1000, 1500, "A");
    Words off = fixture::class8_block("OUTBLK", 1000, 1000, "OFF");
    off[15] = 0x7fff;
    Words bpb = fixture::class8_block("BPB", 1000, 500, "PUSH");
    Words reader = fixture::class7_block("C7IN", 2000, 1500, {"X", "    ", "Z"});
    Drawing a;
    a.add(sheet_frame()).add(c7out).add(again).add(off).add(bpb).add(fixture::text_record(0x14)).add(reader);
    // 10501B2A: only a duplicate of an output of its module; 10502A1A: the
    // same output description in another module, and a class-8 input.
    Drawing b;
    b.add(sheet_frame()).add(fixture::class8_block("OUTBLK", 1000, 2000, "B"));
    Drawing c;
    c.add(sheet_frame()).add(fixture::class8_block("OUTBLK", 1000, 2000, "A"));
    c.add(fixture::class8_block("INBLK", 1500, 1500, "X"));
    ws.write("10501A1A.DBF", a.bytes());
    ws.write("10501B2A.DBF", b.bytes());
    ws.write("10502A1A.DBF", c.bytes());
    file("10501A1A.DBF");
    file("10501B2A.DBF");
    file("10502A1A.DBF");

    EXPECT_EQ(ws.log(),
              "Duplicate output description A in file 10501A1A.DBF ... skipping\n\r"
              "Blank description in file 10501A1A.DBF \n\r"
              "Duplicate output description B in file 10501B2A.DBF ... skipping\n\r");

    qlx::WorkDb& db = qlx::work_db();
    const int c7_at = 128 + 7;  // behind the 7-word frame record
    auto a_out = entries(db.output, "A");
    ASSERT_EQ(a_out.size(), 2u);
    // The other module's A is newest; then the class-7 block's reference 1.
    EXPECT_EQ(a_out[0].class_, 8);
    EXPECT_EQ(a_out[0].slot_offset, 30);
    EXPECT_EQ(a_out[0].block_word15, -1);
    const qlx::EntryRecord& r1 = a_out[1];
    EXPECT_EQ(r1.class_, 7);
    EXPECT_EQ(r1.block_index, c7_at);
    EXPECT_EQ(r1.ref_number, 1);
    EXPECT_EQ(r1.slot_offset, 16);
    EXPECT_EQ(r1.block_word15, 42);
    EXPECT_EQ(r1.shape, 3);
    EXPECT_EQ(r1.resolved, 0);
    EXPECT_EQ(r1.placed, 0);
    // Point (1100, 1980): zone column 10, row 2; xref place (1110, 1970).
    EXPECT_EQ(qlx::ref_text(r1), "??A1-02.10");
    EXPECT_EQ(r1.xref_x, 1110);
    EXPECT_EQ(r1.xref_y, 1970);
    auto b_out = entries(db.output, "B");
    ASSERT_EQ(b_out.size(), 1u);
    EXPECT_EQ(b_out[0].ref_number, 2);
    EXPECT_EQ(b_out[0].slot_offset, 36);
    EXPECT_EQ(b_out[0].xref_x, 1120);
    EXPECT_TRUE(entries(db.output, "OFF").empty());
    EXPECT_TRUE(entries(db.output, "PUSH").empty());

    auto x_in = entries(db.input, "X");
    ASSERT_EQ(x_in.size(), 2u);
    EXPECT_EQ(x_in[1].ref_number, 1);
    EXPECT_EQ(x_in[1].slot_offset, 16);
    auto z_in = entries(db.input, "Z");
    ASSERT_EQ(z_in.size(), 1u);
    EXPECT_EQ(z_in[0].ref_number, 3);
    EXPECT_EQ(z_in[0].slot_offset, 56);

    // A drawing with nothing filed gets no fileinfo record.
    std::vector<std::string> names;
    for (int32_t at = db.fileinfo_head; at != qlx::NO_RECORD;) {
        qlx::FileinfoRecord info = qlx::read_fileinfo_at(at);
        names.emplace_back(qlx::f_name_text(info));
        at = info.next;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"10502A1A.DBF", "10501A1A.DBF"}));
}

}  // namespace
