/*
 * Checks how the class and shape of a drawing block are looked up in a shape library. A test
 * writes SHAPE.LBR and a small drawing into a workspace; load reads the drawing into the shared
 * image and returns the index of each record, and look_up starts a lookup at one of them. The
 * library has to be written before the first lookup, since that is when it is opened. Results come
 * back through the Lookup fields and through the shape state left by the last lookup, which
 * several tests inspect. Screen text is compared from the last start_screen on, so that call comes
 * just before the lookups under test.
 */
#include "qlxxref/shape.h"

#include <gtest/gtest.h>

#include "common/program_exit.h"
#include "dos/files.h"
#include "qlxxref/drawing.h"
#include "tests/qlxxref/fixture_drawing.h"

namespace {

using fixture::Shape;
using fixture::ShapeLibrary;
using fixture::Words;

// Loads a drawing of the records and gives the image index of each.
std::vector<int> load(fixture::Workspace& ws, const std::vector<Words>& records) {
    fixture::Drawing d;
    std::vector<int> at;
    // The first record is expected at word 128 of the image, and each later one directly behind
    // its predecessor: a first record of 7 words puts the second at 135.
    int index = 128;
    for (const Words& r : records) {
        d.add(r);
        at.push_back(index);
        index += static_cast<int>(r.size());
    }
    ws.write("10501A1A.DBF", d.bytes());
    std::FILE* f = dos::fopen("10501A1A.DBF", "rb");
    EXPECT_TRUE(qlx::read_drawing(f, "10501A1A.DBF"));
    std::fclose(f);
    return at;
}

// The starting values differ from every result the tests expect, so an output that the lookup
// leaves unset shows up as a mismatch.
struct Lookup {
    int rc = 99;
    int16_t number = -7;
    char direction = '?';
    int16_t count = -7;
};

// The lookup takes a pointer to the block's first word inside the drawing image, so a drawing must
// have been loaded before this is called.
Lookup look_up(int index) {
    Lookup l;
    l.rc = qlx::get_fnct_cde(qlx::drawing_image() + index, l.number, l.direction, l.count);
    return l;
}

// Turns a fatal end into a value: the exit code if f throws ProgramExit, or -1 if f returns
// normally, so an expected code of 1 also proves that the run did end.
int fatal_code(const std::function<void()>& f) {
    try {
        f();
    } catch (const qpt::ProgramExit& e) {
        return e.code;
    }
    return -1;
}

TEST(Shape, LooksUpDirectionCountAndShapeOfEachBlock) {
    struct Case {
        Words block;
        int number;
        char direction;
        int count;
    };
    using fixture::block_record;
    // The sheet runs from x = 500; class-8 blocks compare the distance of
    // their reference point (50 left or right of the origin) with their own.
    const Case cases[] = {
        {block_record(8, "OUTBLK", 1000, 1200, 35), 1, 'O', 1},
        {block_record(8, "OUTBLK", 3500, 1200, 35), 1, 'O', 1},  // in the right half still an output
        {block_record(8, "OUTBLK", 520, 1200, 35), 1, 'I', 1},   // point 30 outside the edge, block 20 inside
        {block_record(8, "INBLK", 1000, 1200, 35), 2, 'I', 1},
        {block_record(7, "C7OUT", 1000, 1200, 56), 3, 'O', 2},  // outputs win over inputs
        {block_record(7, "C7IN", 1000, 1200, 76), 4, 'I', 3},
        {block_record(7, "TWICE", 1000, 1200, 96), 6, 'O', 4},  // the later entry of a name
    };
    fixture::Workspace ws;
    ws.write("c/QPT/SHAPE.LBR", fixture::standard_library().bytes());
    // The frame takes position 0 of the records, which is why case i is later looked up at at[i +
    // 1].
    std::vector<Words> records{fixture::frame_record(3, 500, 0, 3900, 2300)};
    for (const Case& c : cases) records.push_back(c.block);
    std::vector<int> at = load(ws, records);
    ws.start_screen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Lookup l = look_up(at[i + 1]);
        EXPECT_EQ(l.rc, qlx::SHAPE_OK);
        EXPECT_EQ(l.number, cases[i].number);
        EXPECT_EQ(l.direction, cases[i].direction);
        EXPECT_EQ(l.count, cases[i].count);
        // An ASSERT, because the next check dereferences the pointer.
        ASSERT_NE(qlx::current_class_record(), nullptr);
        EXPECT_EQ(qlx::current_class_record()->code, cases[i].block[0]);
    }
    EXPECT_EQ(ws.screen(), "");
    // The shape of the block handled last: TWICE's second entry.
    EXPECT_EQ(qlx::shape_body(), fixture::class7_body(4, 0));
    // The third header word counts 15 words more than the body holds; a length below 15 would
    // leave a negative body, as the NEGLEN case further down uses.
    EXPECT_EQ(qlx::shape_header()[2], 15 + static_cast<int>(fixture::class7_body(4, 0).size()));
    EXPECT_TRUE(qlx::shape_body_has(32, 4));
    // A negative start is refused even though just one word is asked for.
    EXPECT_FALSE(qlx::shape_body_has(-1, 1));
    // The body opens with the two counts, so word 2 is the x offset of the first reference point.
    EXPECT_EQ(qlx::shape_body_word(2), 100);
    // A word beyond the body reads as 0 instead of reaching outside it.
    EXPECT_EQ(qlx::shape_body_word(10000), 0);
}

TEST(Shape, DirectDatHoldsEveryUsedEntryLinkedNewestFirst) {
    fixture::Workspace ws;
    ShapeLibrary lib = fixture::standard_library();
    std::string lbr = lib.bytes();
    ws.write("c/QPT/SHAPE.LBR", lbr);
    std::vector<int> at = load(ws, {fixture::block_record(8, "INBLK", 1000, 1200, 35)});
    // The result is of no interest here; the lookup is made because it reads the directory and
    // writes DIRECT.DAT.
    look_up(at[0]);
    std::string expected;
    // Each expected record has 22 bytes: the 16 of the library entry, a 4-byte link to the record
    // before it, low word first, and the shape number. Entry 2 therefore links to offset 22 and
    // has number 3, while entry 0 has link -1, stored as two words of FFFFh.
    for (int e = 0; e < 6; ++e) {
        std::string rec = lbr.substr(static_cast<size_t>(lib.entry_offset(0, e)), 16);
        int32_t link = e == 0 ? -1 : 22 * (e - 1);
        fixture::patch_word(rec, 16, link & 0xffff);
        fixture::patch_word(rec, 18, (link >> 16) & 0xffff);
        fixture::patch_word(rec, 20, e + 1);
        expected += rec;
    }
    // The file is still open for writing, so its buffered records must be pushed out before it is
    // read back by name.
    std::fflush(qlx::shape_state().direct);
    EXPECT_EQ(ws.read("DIRECT.DAT"), expected);
}

TEST(Shape, ShapeNumbersCountFreeEntriesAndStopAt255) {
    fixture::Workspace ws;
    ShapeLibrary lib;
    // Entries are 16 bytes and the block header takes the room of one: 8 * 512 / 16 = 256, less 1,
    // gives 255.
    lib.block(8);  // 255 entries
    Shape tiny{"", fixture::class8_body(0, 0, 0, 0)};
    auto named = [&](std::string name) {
        Shape s = tiny;
        s.name = std::move(name);
        return s;
    };
    // The free entry takes position 3 without giving a record, so the next name, N4, must still
    // get number 4.
    lib.shape(named("A1")).shape(named("A2")).free_entry();
    for (int p = 4; p <= 255; ++p) lib.shape(named("N" + std::to_string(p)));
    lib.block(2);  // 63 entries: positions 256 on
    lib.shape(named("B1")).shape(named("B2"));
    std::string lbr = lib.bytes();
    ws.write("c/QPT/SHAPE.LBR", lbr);
    std::vector<int> at = load(ws, {fixture::block_record(8, "N4", 0, 0, 35), fixture::block_record(8, "B2", 0, 0, 35),
                                    fixture::block_record(8, "A2", 0, 0, 35)});
    // B2 sits at position 257, beyond the last number of 255, and gets 0. A2 comes before the free
    // entry and keeps its plain position.
    EXPECT_EQ(look_up(at[0]).number, 4);
    EXPECT_EQ(look_up(at[1]).number, 0);
    EXPECT_EQ(look_up(at[2]).number, 2);
    const auto& recs = qlx::shape_state().records;
    // A1 and A2, then N4 to N255, then B1 and B2 make 256 records. Index 253 is thus N255, the
    // last one numbered, and index 254 is B1. The size is asserted first because both are indexed
    // below.
    ASSERT_EQ(recs.size(), 2u + 252u + 2u);
    EXPECT_EQ(recs[253].shape_number, 255);
    EXPECT_EQ(recs[254].shape_number, 0);
    std::fflush(qlx::shape_state().direct);
    EXPECT_EQ(ws.read("DIRECT.DAT").size(), 256u * 22u);
}

TEST(Shape, DirectoryEndsAtItsLastBlockWhateverFollows) {
    fixture::Workspace ws;
    ShapeLibrary lib;
    lib.block(2);
    // 63 entries fill the two sectors completely, so the end of the directory has to come from the
    // block's size and link, as no free entry marks it.
    for (int e = 1; e <= 63; ++e) lib.shape({"S" + std::to_string(e), fixture::class8_body(0, 0, 0, 0)});
    std::string lbr = lib.bytes();
    // Behind the directory: a sector that reads like another directory block.
    std::string fake(512, ' ');
    // The word at byte 2 links to the next block, 0 meaning none, and the word at byte 12 is the
    // size in sectors. With these and a name at byte 16 the sector would pass as a one-sector
    // block if it were read.
    fixture::patch_word(fake, 2, 0);
    fixture::patch_word(fake, 12, 1);
    fake.replace(16, 8, "GHOST   ");
    lbr.insert(static_cast<size_t>(lib.block_offset(1)), fake);
    ws.write("c/QPT/SHAPE.LBR", lbr);
    std::vector<int> at = load(ws, {fixture::block_record(8, "GHOST", 0, 0, 35)});
    ws.start_screen();
    EXPECT_EQ(look_up(at[0]).rc, qlx::SHAPE_NOT_FOUND);
    EXPECT_EQ(ws.screen(), "Shape GHOST not found in SHAPE.LBR ... skipping\n");
    // Exactly the 63 real entries: GHOST must not have been taken in.
    EXPECT_EQ(qlx::shape_state().records.size(), 63u);
}

TEST(Shape, DamagedDirectoriesEndWithoutLooping) {
    struct Case {
        const char* what;
        std::function<std::string(const ShapeLibrary&)> damage;
        size_t records;
    };
    // Two blocks of one sector: S1 to S3 in the first, T1 and T2 in the second.
    ShapeLibrary lib;
    for (const char* n : {"S1", "S2", "S3"}) lib.shape({n, fixture::class8_body(0, 0, 0, 0)});
    lib.block(1);
    for (const char* n : {"T1", "T2"}) lib.shape({n, fixture::class8_body(0, 0, 0, 0)});
    // Makes a damage function that overwrites one word in a copy of the library bytes, leaving lib
    // itself intact for the other cases. Offset and value are captured by copy, since they are
    // parameters that are gone by the time the function runs.
    auto patched = [](long offset, int value) {
        return [=](const ShapeLibrary& l) {
            std::string b = l.bytes();
            fixture::patch_word(b, offset, value);
            return b;
        };
    };
    // The count is the number of entries read before the walk stops. A file cut 7 bytes into T2,
    // for example, leaves S1 to S3 and T1, which is 4, as the partial entry is dropped.
    const Case cases[] = {
        {"sound", [](const ShapeLibrary& l) { return l.bytes(); }, 5},
        {"second block links back to the first", patched(lib.block_offset(1) + 2, 1), 5},
        {"first block links to itself", patched(lib.block_offset(0) + 2, 1), 3},
        {"the fixture's looping library", [](const ShapeLibrary&) { return fixture::looping_library_bytes(); }, 6},
        {"second block of size 0", patched(lib.block_offset(1) + 12, 0), 3},
        {"first block of size 0", patched(lib.block_offset(0) + 12, 0), 0},
        // Its 8 sectors are read as entries up to the end of the file (the
        // second block's 3 and 11 of the shape bytes), and the second block,
        // lying inside them, is not read again.
        {"first block claims 8 sectors over the second", patched(lib.block_offset(0) + 12, 8), 17},
        {"file ends in an entry",
         [&](const ShapeLibrary& l) { return l.bytes().substr(0, static_cast<size_t>(l.entry_offset(1, 1)) + 7); }, 4},
        {"second block lies past the end", patched(lib.block_offset(0) + 2, 4000), 3},
        {"no directory at all", [](const ShapeLibrary&) { return std::string(600, '\0'); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A workspace per case, so that the record count reflects this case's library alone.
        fixture::Workspace ws;
        ws.write("c/QPT/SHAPE.LBR", c.damage(lib));
        std::vector<int> at = load(ws, {fixture::block_record(8, "NOSUCH", 0, 0, 35)});
        ws.start_screen();
        EXPECT_EQ(look_up(at[0]).rc, qlx::SHAPE_NOT_FOUND);
        // The text is not compared; the return code and the record count decide these cases.
        ws.screen();
        EXPECT_EQ(qlx::shape_state().records.size(), c.records);
    }
}

TEST(Shape, MissingAndBadShapesAreReportedAndClearTheLastShape) {
    struct Case {
        const char* name;
        int rc;
        const char* message;
    };
    ShapeLibrary lib = fixture::standard_library();
    Shape neg{"NEGLEN", fixture::class8_body(0, 0, 0, 0)};
    // 10 is less than the 15 words the length counts besides the body.
    neg.length_word = 10;
    Shape tiny{"TINY", Words{1, 2}};
    Shape counts{"SHORT7", Words{3, 0, 100, -20, 110, -30}};  // 3 outputs, room for one
    lib.shape(neg).shape(tiny).shape(counts).dangling("SECTOR0", 0, 1).dangling("FAR", 30000, 1);
    Shape cut{"CUT", fixture::class8_body(1, 2, 3, 4)};
    cut.length_word = 15 + 400;  // the body runs past the end of the file
    lib.shape(cut);
    const Case cases[] = {
        {"NOSUCH", qlx::SHAPE_NOT_FOUND, "Shape NOSUCH not found in SHAPE.LBR ... skipping\n"},
        {"NEGLEN", qlx::SHAPE_BAD, "Bad shape NEGLEN in SHAPE.LBR ... skipping\n"},
        {"TINY", qlx::SHAPE_BAD, "Bad shape TINY in SHAPE.LBR ... skipping\n"},
        {"SHORT7", qlx::SHAPE_BAD, "Bad shape SHORT7 in SHAPE.LBR ... skipping\n"},
        {"SECTOR0", qlx::SHAPE_BAD, "Bad shape SECTOR0 in SHAPE.LBR ... skipping\n"},
        {"FAR", qlx::SHAPE_BAD, "Bad shape FAR in SHAPE.LBR ... skipping\n"},
        {"CUT", qlx::SHAPE_BAD, "Bad shape CUT in SHAPE.LBR ... skipping\n"},
    };
    fixture::Workspace ws;
    ws.write("c/QPT/SHAPE.LBR", lib.bytes());
    std::vector<Words> records{fixture::block_record(7, "C7OUT", 0, 0, 56)};
    // SHORT7 must be a class-7 block, because its fault lies in the output count. It is the one
    // name here starting with SH, so the test on two letters picks it and not SECTOR0.
    for (const Case& c : cases)
        records.push_back(fixture::block_record(c.name[0] == 'S' && c.name[1] == 'H' ? 7 : 8, c.name, 0, 0, 35));
    std::vector<int> at = load(ws, records);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A good lookup first fills the shape state, so the checks below prove that the failed
        // lookup cleared it and not that it was empty all along.
        ASSERT_EQ(look_up(at[0]).rc, qlx::SHAPE_OK);
        // The log keeps growing from case to case, so just the part added by this lookup is
        // compared.
        size_t log_before = ws.log().size();
        ws.start_screen();
        Lookup l = look_up(at[i + 1]);
        EXPECT_EQ(ws.screen(), cases[i].message);
        EXPECT_EQ(ws.log().substr(log_before), std::string(cases[i].message) + "\r");
        EXPECT_EQ(l.rc, cases[i].rc);
        // The outputs are set to 0 on failure too; the '?' and -7 from Lookup must not survive.
        EXPECT_EQ(l.direction, 0);
        EXPECT_EQ(l.count, 0);
        EXPECT_EQ(qlx::current_class_record(), nullptr);
        EXPECT_TRUE(qlx::shape_body().empty());
        EXPECT_FALSE(qlx::shape_state().have_shape);
    }
}

TEST(Shape, FatalEnds) {
    struct Case {
        const char* what;
        std::function<void(fixture::Workspace&)> prepare;
        Words block;
        const char* message;
    };
    auto standard = [](fixture::Workspace& ws) { ws.write("c/QPT/SHAPE.LBR", fixture::standard_library().bytes()); };
    ShapeLibrary zero;
    zero.shape({"ZERO", Words{0, 0, 0, 0, 0, 0}});
    const Case cases[] = {
        {"no library", [](fixture::Workspace&) {}, fixture::block_record(8, "OUTBLK", 0, 0, 35),
         "Can't open SHAPE.LBR ... Exiting\n"},
        {"direct.dat cannot be made",
         [&](fixture::Workspace& ws) {
             // The library is in place so that DIRECT.DAT alone can fail: a directory bearing that
             // name cannot be opened for writing.
             standard(ws);
             testutil::make_dirs(ws.path("DIRECT.DAT"));
         },
         fixture::block_record(8, "OUTBLK", 0, 0, 35), "Can't open direct.dat\n"},
        {"no class record", standard, fixture::block_record(9, "OUTBLK", 0, 0, 35),
         "internal program error in get_fnct_cde\n"},
        {"counts both zero", [&](fixture::Workspace& ws) { ws.write("c/QPT/SHAPE.LBR", zero.bytes()); },
         fixture::block_record(7, "ZERO", 0, 0, 35), "Counts are both zero in get_fcnt_cde\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Workspace ws;
        c.prepare(ws);
        std::vector<int> at = load(ws, {c.block});
        ws.start_screen();
        // Loading succeeds in each case; the fatal end has to come from the lookup itself.
        EXPECT_EQ(fatal_code([&] { look_up(at[0]); }), 1);
        EXPECT_EQ(ws.screen(), c.message);
        EXPECT_EQ(ws.log(), std::string(c.message) + "\r");
    }
}

TEST(Shape, ExcludedBlocks) {
    struct Case {
        int cls;
        const char* name;
        int excluded;
    };
    // A block is excluded when it is of class 8 and its name matches exactly: class 7, lower case
    // or one extra letter is enough to keep it.
    const Case cases[] = {
        {8, "BPB", 1},  {8, "BDIND", 1}, {8, "BDOUT", 1}, {8, "BDIN", 1},
        {7, "BDIN", 0}, {8, "bdin", 0},  {8, "BDINX", 0}, {8, "OUTBLK", 0},
    };
    for (const Case& c : cases) {
        // The check needs just the block's own words, so no workspace, drawing or library is set
        // up.
        Words block = fixture::block_record(c.cls, c.name, 0, 0, 35);
        EXPECT_EQ(qlx::is_excluded_block(block.data()), c.excluded) << c.cls << " " << c.name;
    }
}

}  // namespace
