// The resolution passes on drawings that change between the phases: filed by
// the table build in process, then changed on disk, then resolved.
#include "qlxxref/resolve.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dos/files.h"
#include "qlxxref/drawing.h"
#include "qlxxref/reftext.h"
#include "qlxxref/tablebuild.h"
#include "qlxxref/workdb.h"
#include "tests/qlxxref/fixture_drawing.h"

namespace {

using fixture::Drawing;
using fixture::Words;

Words sheet_frame() { return fixture::frame_record(3, 0, 0, 3500, 2300); }

std::string rewritten(const Drawing& d, size_t old_size) {
    std::string bytes = d.bytes();
    size_t n = (static_cast<size_t>(128 + d.record_area()) / 256 + 1) * 512;
    bytes.resize(std::max({n, old_size, bytes.size()}), '\0');
    return bytes;
}

class Resolve : public ::testing::Test {
protected:
    void SetUp() override {
        ws.write("c/QPT/SHAPE.LBR", fixture::standard_library().bytes());
        qlx::open_work_files();
        qlx::init_store_indexes();
        qlx::reset_reftext_state();
        qlx::reset_resolve_state();
    }
    void TearDown() override { qlx::reset_work_db(); }
    // What the table build does for one drawing.
    void file(const std::string& name) {
        std::FILE* f = dos::fopen(name, "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(qlx::read_drawing(f, name));
        std::fclose(f);
        qlx::strip_xref_texts();
        qlx::file_drawing_references(name);
    }
    fixture::Workspace ws;
};

TEST_F(Resolve, SlotOfADrawingChangedSinceTheTableBuildIsNotWritten) {
    Words out = fixture::class8_block("OUTBLK", 1000, 2000, "S");
    Drawing a;
    a.add(sheet_frame()).add(out);
    Words in = fixture::class8_block("INBLK", 1500, 1500, "S");
    Drawing b;
    b.add(sheet_frame()).add(in);
    ws.write("10501A1A.DBF", a.bytes());
    ws.write("10501B1A.DBF", b.bytes());
    file("10501A1A.DBF");
    file("10501B1A.DBF");

    // A record now stands where the output's block was filed.
    Drawing changed;
    changed.add(sheet_frame()).add(fixture::raw_record(20, 40)).add(out);
    ws.write("10501A1A.DBF", changed.bytes());
    qlx::resolve_pass(1, false);

    EXPECT_EQ(ws.read("10501A1A.DBF"), rewritten(changed, changed.bytes().size()));
    EXPECT_NE(ws.log().find("Slot of S in 10501A1A.DBF no longer matches ... skipping\n\r"), std::string::npos);
    // The input's side still takes the output's reference text.
    Words inx = in;
    fixture::put_text(inx, 30, "??A1-02.08", 10);
    Drawing bx;
    bx.add(sheet_frame()).add(inx);
    EXPECT_EQ(ws.read("10501B1A.DBF"), rewritten(bx, b.bytes().size()));
}

TEST_F(Resolve, DrawingPassOneCouldNotOpenLosesItsOldXrefTextsInPassTwo) {
    Words out = fixture::class8_block("OUTBLK", 1000, 2000, "T", 7);
    Drawing a;
    a.add(sheet_frame()).add(out).add(fixture::xref_text_record(960, 1955, 120, 7, "OLD TEXT  "));
    Words reader = fixture::class7_block("C7IN", 1500, 1500, {"T", "U", "V"});
    Drawing b;
    b.add(sheet_frame()).add(reader);
    ws.write("10501A1A.DBF", a.bytes());
    ws.write("10502A1A.DBF", b.bytes());
    file("10501A1A.DBF");
    file("10502A1A.DBF");

    ASSERT_EQ(std::rename(ws.path("10501A1A.DBF").c_str(), ws.path("AWAY").c_str()), 0);
    qlx::resolve_pass(1, false);
    ASSERT_EQ(std::rename(ws.path("AWAY").c_str(), ws.path("10501A1A.DBF").c_str()), 0);
    qlx::resolve_pass(2, false);

    EXPECT_NE(ws.log().find("Error opening 10501A1A.DBF in resolve .. skipping\n\r"), std::string::npos);
    Words outx = out;
    fixture::put_text(outx, 30, "??A1-07.15", 10);
    // The removed record's words stay behind the new record end, outside
    // the record area, as every removal leaves them.
    Drawing ax;
    ax.add(sheet_frame()).add(outx);
    ax.tail = fixture::xref_text_record(960, 1955, 120, 7, "OLD TEXT  ");
    EXPECT_EQ(ws.read("10501A1A.DBF"), rewritten(ax, a.bytes().size()));
}

TEST_F(Resolve, DrawingWithoutFrameKeepsTenCharacterReferenceTexts) {
    // Without a frame the left edge lies at 32767, so OUTBLK's point, left
    // of the block, is the farther one: an input.
    Drawing a;
    a.add(fixture::class8_block("OUTBLK", 1000, 2000, "W"));
    ws.write("10501A1A.DBF", a.bytes());
    file("10501A1A.DBF");
    qlx::EntryRecord e = qlx::read_entry_at(qlx::work_db().input.data, 0);
    EXPECT_EQ(qlx::ref_text(e), "??A1-99.99");
}

}  // namespace
