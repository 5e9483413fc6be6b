// The resolution passes on drawings that change between the phases: filed by
// the table build in process, then changed on disk, then resolved.
#include "qlxxref/resolve.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/program_exit.h"
#include "dos/files.h"
#include "qlxxref/drawing.h"
#include "qlxxref/reftext.h"
#include "qlxxref/tablebuild.h"
#include "qlxxref/workdb.h"
#include "tests/qlxxref/fixture_phases.h"

namespace {

using fixture::Drawing;
using fixture::sheet_frame;
using fixture::Words;

std::string rewritten(const Drawing& d, size_t old_size) {
    std::string bytes = d.bytes();
    size_t n = (static_cast<size_t>(128 + d.record_area()) / 256 + 1) * 512;
    bytes.resize(std::max({n, old_size, bytes.size()}), '\0');
    return bytes;
}

using Resolve = fixture::PhaseTest;

// A drawing's host path is the DOS layer's, its directory resolved once: a
// file renamed in a directory already resolved is still found.
TEST_F(Resolve, DrawingHostPathsAreTheDosLayersOnes) {
    ws.write("L1/p05/10505A1A.DBF", "x");
    ws.write("L1/p05/10505a2a.dbf", "x");
    ws.write("l1/P05/10505A3A.DBF", "x");
    ws.write("10501A1A.DBF", "x");
    const char* paths[] = {"L1\\P05\\10505A1A.DBF",         "L1\\P05\\10505A2A.DBF", "l1\\p05\\10505A3A.DBF",
                           "L1\\P05\\10505A3A.DBF",         "10501A1A.DBF",          "L1\\P05\\MISSING.DBF",
                           "L2\\P05\\10505A1A.DBF",         "L1/P05/10505A1A.DBF",   "C:L1\\P05\\10505A2A.DBF",
                           "L1\\P05\\..\\P05\\10505A1A.DBF"};
    for (int round = 0; round < 2; ++round) {
        for (const char* path : paths) EXPECT_EQ(qlx::drawing_host_path(path), dos::host_path(path)) << path;
        if (round == 0) {
            ASSERT_EQ(std::rename(ws.path("L1/p05/10505A1A.DBF").c_str(), ws.path("L1/p05/10505a1A.dbf").c_str()), 0);
        }
    }
    EXPECT_NE(qlx::drawing_host_path("L1\\P05\\10505A1A.DBF").find("/L1/p05/10505a1A.dbf"), std::string::npos);
    EXPECT_EQ(qlx::drawing_host_path("L1\\P05\\MISSING.DBF"), "");
}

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
    // Pass 1 rewrites nothing itself: its changes wait for pass 2's.
    EXPECT_EQ(ws.read("10501A1A.DBF"), changed.bytes());
    EXPECT_EQ(ws.read("10501B1A.DBF"), b.bytes());
    qlx::write_held_drawings();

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

// An overflow in pass 2 ends the run: the drawing it stopped in and those
// pass 2 had not reached keep pass 1's result, as when each pass rewrote.
TEST_F(Resolve, OverflowInPassTwoLeavesPassOnesResult) {
    Words out = fixture::class8_block("OUTBLK", 1000, 2000, "Q");
    Drawing a;
    a.add(sheet_frame()).add(out).add(fixture::raw_record(99, 9990 - 1 - 7 - 35));
    ASSERT_EQ(a.record_area(), 9990);
    Words in = fixture::class8_block("INBLK", 1500, 1500, "Q");
    Drawing b;
    b.add(sheet_frame()).add(in);
    Drawing c;
    c.add(sheet_frame()).add(fixture::class7_block("C7IN", 1500, 1500, {"Q"}));
    ws.write("10501A1A.DBF", a.bytes());
    ws.write("10501B1A.DBF", b.bytes());
    ws.write("10502A1A.DBF", c.bytes());
    for (const char* n : {"10501A1A.DBF", "10501B1A.DBF", "10502A1A.DBF"}) file(n);

    // Pass 2 pairs the output with the class-7 input: its second
    // destination needs an xref text record that no longer fits.
    EXPECT_THROW(qlx::resolve_references(false), qpt::ProgramExit);
    EXPECT_NE(ws.log().find("Database overflow"), std::string::npos);
    Words outx = out, inx = in;
    fixture::put_text(outx, 30, "??B1-07.14", 10);
    fixture::put_text(inx, 30, "??A1-02.08", 10);
    Drawing ax, bx;
    ax.add(sheet_frame()).add(outx).add(fixture::raw_record(99, 9990 - 1 - 7 - 35));
    bx.add(sheet_frame()).add(inx);
    EXPECT_EQ(ws.read("10501A1A.DBF"), rewritten(ax, a.bytes().size()));
    EXPECT_EQ(ws.read("10501B1A.DBF"), rewritten(bx, b.bytes().size()));
    EXPECT_TRUE(qlx::resolve_state().held.empty());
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

// An output near the right edge with one partner in pass 1 (class-8 input
// of its module) and two in pass 2 (class-7 inputs of other modules): the
// pass-2 partners become destinations 2 and 3, to the left of its xref
// place. A class-7 output is never paired, whatever inputs share its
// descriptions.
TEST_F(Resolve, PartnersOfBothPassesAndAClass7Output) {
    Words out = fixture::class8_block("OUTBLK", 3000, 2000, "F", 9);  // point (2950, 2000): ??A1-02.28
    Words c7out = fixture::class7_block("C7OUT", 1000, 1000, {"F2", "F3"});
    Drawing a;
    a.add(sheet_frame()).add(out).add(c7out);
    Words own = fixture::class8_block("INBLK", 1500, 1500, "F");  // ??B1-07.14
    Words f2 = fixture::class8_block("INBLK", 1500, 1000, "F2");
    Drawing b;
    b.add(sheet_frame()).add(own).add(f2);
    Words far1 = fixture::class7_block("C7IN", 1500, 1500, {"F", "F3", "H"});  // ??A1-07.15
    Drawing c;
    c.add(sheet_frame()).add(far1);
    Words far2 = fixture::class7_block("C7IN", 2000, 1000, {"F", "G", "H"});  // ??A1-12.20
    Drawing d;
    d.add(sheet_frame()).add(far2);
    ws.write("10501A1A.DBF", a.bytes());
    ws.write("10501B1A.DBF", b.bytes());
    ws.write("10502A1A.DBF", c.bytes());
    ws.write("10503A1A.DBF", d.bytes());
    for (const char* n : {"10501A1A.DBF", "10501B1A.DBF", "10502A1A.DBF", "10503A1A.DBF"}) file(n);
    qlx::resolve_references(false);

    // Xref place (2960, 1990) lies nearer the right edge: columns grow
    // leftwards. The input chain is newest first: 10503, then 10502.
    Words outx = out;
    fixture::put_text(outx, 30, "??B1-07.14", 10);
    Drawing ax;
    ax.add(sheet_frame()).add(outx).add(c7out);
    ax.add(fixture::xref_text_record(2960, 1955, 120, 9, "??A1-12.20"))
        .add(fixture::xref_text_record(2830, 1955, 120, 9, "??A1-07.15"));
    EXPECT_EQ(ws.read("10501A1A.DBF"), rewritten(ax, a.bytes().size()));
    Words ownx = own, far1x = far1, far2x = far2;
    fixture::put_text(ownx, 30, "??A1-02.28", 10);
    fixture::put_text(far1x, 16, "??A1-02.28", 10);
    fixture::put_text(far2x, 16, "??A1-02.28", 10);
    Drawing bx, cx, dx;
    bx.add(sheet_frame()).add(ownx).add(f2);
    cx.add(sheet_frame()).add(far1x);
    dx.add(sheet_frame()).add(far2x);
    EXPECT_EQ(ws.read("10501B1A.DBF"), rewritten(bx, b.bytes().size()));
    EXPECT_EQ(ws.read("10502A1A.DBF"), rewritten(cx, c.bytes().size()));
    EXPECT_EQ(ws.read("10503A1A.DBF"), rewritten(dx, d.bytes().size()));

    qlx::WorkDb& db = qlx::work_db();
    auto first = [&](qlx::Store& store, const char* desc) {
        qlx::DescriptionRecord rec;
        int32_t off;
        EXPECT_EQ(qlx::find_description(store, desc, rec, off), 2) << desc;
        return qlx::read_entry_at(store.data, rec.first_entry);
    };
    qlx::EntryRecord o = first(db.output, "F");
    EXPECT_EQ(o.resolved, 2);
    EXPECT_EQ(o.placed, 3);
    qlx::EntryRecord i = first(db.input, "F");  // 10503's, paired in pass 2
    EXPECT_EQ(i.resolved, 2);
    i = qlx::read_entry_at(db.input.data, i.next_in_desc);  // 10502's
    EXPECT_EQ(i.resolved, 2);
    i = qlx::read_entry_at(db.input.data, i.next_in_desc);  // 10501B1A's, pass 1
    EXPECT_EQ(i.resolved, 1);
    for (const char* desc : {"F2", "F3"}) {
        EXPECT_EQ(first(db.output, desc).resolved, 0) << desc;
        EXPECT_EQ(first(db.input, desc).resolved, 0) << desc;
    }
}

}  // namespace
