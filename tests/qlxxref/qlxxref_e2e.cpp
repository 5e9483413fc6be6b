// The whole program on fixture projects: the dialogue on standard input,
// drive C mapped to a temporary tree holding QPT\SHAPE.LBR, and the
// rewritten drawings, the log and the listing compared byte for byte with
// bytes worked out by hand from the drawing, reference-text and pairing rules.
//
// Every sheet has the frame (0,0)-(3500,2300), so the sheet frame is
// (60,60)-(3440,2240): a point (x, y) lies in zone column (x - 60) / 100 and
// zone row (2240 - y) / 100. OUTBLK's reference point lies 50 left of the
// block, its xref place at (-40, -10); INBLK's point 50 right of it; C7IN's
// reference r at (100 + 10(r - 1), -20).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <string>
#include <vector>

#include "tests/qlxxref/fixture_drawing.h"
#include "tests/support/testutil.h"

namespace {

using fixture::Drawing;
using fixture::Words;
using testutil::read_file;
using testutil::write_file;

// A log line: the message with its LF written as LF CR.
std::string L(const std::string& text) { return text + "\n\r"; }

std::string mhd_with_id(const std::string& id) {
    std::string b(512, '\0');
    b[142] = 1;
    b.replace(152, 2, id);
    return b;
}

Words sheet_frame() { return fixture::frame_record(3, 0, 0, 3500, 2300); }

void set_slot(Words& block, int r, const std::string& text) {
    fixture::put_text(block, fixture::slot_word(block[0], r), text, 10);
}

// The bytes a rewrite leaves: the changed drawing's words, padded with zeros
// to whole 512-byte blocks up to the one holding word record end, and never
// shorter than the file was.
std::string rewritten(const Drawing& d, size_t old_size) {
    std::string bytes = d.bytes();
    size_t record_end = 128 + static_cast<size_t>(d.record_area());
    size_t n = (record_end / 256 + 1) * 512;
    bytes.resize(std::max({n, old_size, bytes.size()}), '\0');
    return bytes;
}

class Qlxxref : public ::testing::Test {
protected:
    void SetUp() override { write_file(tmp / "c/QPT/SHAPE.LBR", fixture::standard_library().bytes()); }

    testutil::RunResult run(const std::string& cwd_rel, const std::string& input,
                            const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv{std::string(QPT_BIN_DIR) + "/qlxxref"};
        argv.insert(argv.end(), args.begin(), args.end());
        testutil::RunOptions o;
        o.cwd = tmp / cwd_rel;
        o.env["QPT_DRIVES"] = "C=" + tmp / "c";
        o.input = input;
        o.stdin_null = false;
        return testutil::run(argv, o);
    }
    std::string file(const std::string& rel) { return read_file(tmp / rel); }
    void put(const std::string& rel, const std::string& bytes) { write_file(tmp / rel, bytes); }
    bool exists(const std::string& rel) { return testutil::file_exists(tmp / rel); }

    testutil::TempDir tmp;
};

// Module scope, flat: pass-1 pairs in one module, an output with five
// partners (its slot and four xref texts), a duplicate output, an unresolved
// input, the listing; and a second run gives the same bytes.
TEST_F(Qlxxref, ModuleScopeFlatPassOneWithListing) {
    const std::string P = "c/PROJ/";
    Words o1 = fixture::class8_block("OUTBLK", 1000, 2000, "FLOW 1", 11);  // K4A1-02.08
    Words o2 = fixture::class8_block("OUTBLK", 1000, 1500, "FLOW 2", 12);  // K4A1-07.08
    Words lost = fixture::class8_block("INBLK", 1500, 1000, "NO SOURCE");  // K4A1-12.14
    Drawing a1;
    a1.add(sheet_frame()).add(o1).add(o2).add(lost);
    std::vector<Words> in1 = {
        fixture::class8_block("INBLK", 1500, 1500, "FLOW 1"),  // K4B2-07.14
        fixture::class8_block("INBLK", 2000, 1500, "FLOW 1"),  // K4B2-07.19
        fixture::class8_block("INBLK", 2500, 1500, "FLOW 1"),  // K4B2-07.24
        fixture::class8_block("INBLK", 1500, 1000, "FLOW 1"),  // K4B2-12.14
        fixture::class8_block("INBLK", 2000, 1000, "FLOW 1"),  // K4B2-12.19
    };
    Words in2 = fixture::class8_block("INBLK", 1500, 500, "  FLOW  2");  // K4B2-17.14
    Words dup = fixture::class8_block("OUTBLK", 2500, 500, "FLOW 2");
    Drawing b2;
    b2.add(sheet_frame());
    for (const Words& w : in1) b2.add(w);
    b2.add(in2).add(dup);
    // Another module and a file outside the pattern are not in the scope.
    Drawing other;
    other.add(sheet_frame()).add(fixture::class8_block("INBLK", 1500, 1500, "FLOW 1"));
    put(P + "10501A1A.DBF", a1.bytes());
    put(P + "10501B2A.DBF", b2.bytes());
    put(P + "10502A1A.DBF", other.bytes());
    put(P + "10501.MHD", mhd_with_id("K4"));

    // Expected: the newest input of FLOW 1 (the last in the drawing) takes
    // the slot, the others become destinations 2 to 5 below the xref place
    // (960, 1990), towards the middle of the sheet.
    Drawing a1x;
    Words o1x = o1, o2x = o2;
    set_slot(o1x, 1, "K4B2-12.19");
    set_slot(o2x, 1, "K4B2-17.14");
    a1x.add(sheet_frame()).add(o1x).add(o2x).add(lost);
    a1x.add(fixture::xref_text_record(960, 1955, 120, 11, "K4B2-12.14"))
        .add(fixture::xref_text_record(1090, 1955, 120, 11, "K4B2-07.24"))
        .add(fixture::xref_text_record(1220, 1955, 120, 11, "K4B2-07.19"))
        .add(fixture::xref_text_record(960, 1920, 120, 11, "K4B2-07.14"));
    Drawing b2x;
    b2x.add(sheet_frame());
    for (Words w : in1) {
        set_slot(w, 1, "K4A1-02.08");
        b2x.add(w);
    }
    Words in2x = in2;
    set_slot(in2x, 1, "K4A1-07.08");
    b2x.add(in2x).add(dup);

    const std::string log =
        L("Working on 10501A1A.DBF") + L("Working on 10501B2A.DBF") +
        L("Duplicate output description FLOW 2 in file 10501B2A.DBF ... skipping") + L("Performing resolve pass # 1") +
        L("Resolving drawing 10501B2A.DBF") + L("Resolving drawing 10501A1A.DBF") + L("Performing resolve pass # 2") +
        L("Resolving drawing 10501B2A.DBF") + L("Resolving drawing 10501A1A.DBF") +
        L("Unresolved Input                      NO SOURCE K4A1-12.14 In File 10501A1A.DBF") +
        L("Printing Cross-reference for file 10501B2A.DBF") + L("Printing Cross-reference for file 10501A1A.DBF");

    const std::string col_head = "     Description                Source               Destination(s)\n\r";
    const std::string rule = "------------------------------\n\r";
    auto row = [](const std::string& desc, const std::string& ref) {
        std::string d = desc;
        d.resize(30, ' ');
        return d + "  " + ref + "      ";
    };
    const std::string blanks48(48, ' ');
    std::string listing = "\n\r10501B2A.DBF Outputs\n\r" + rule + col_head + "\n\r10501B2A.DBF Inputs\n\r" + rule;
    for (const char* ref : {"K4B2-12.19", "K4B2-12.14", "K4B2-07.24", "K4B2-07.19", "K4B2-07.14"})
        listing += row("FLOW 1", ref) + "K4A1-02.08 10501A1A  \n\r\n\r";
    listing += row("FLOW  2", "K4B2-17.14") + "K4A1-07.08 10501A1A  \n\r\n\r";
    listing += "\n\r10501A1A.DBF Outputs\n\r" + rule + col_head;
    listing += row("FLOW 1", "K4A1-02.08") +
               "K4B2-12.19 10501B2A  K4B2-12.14 10501B2A  K4B2-07.24 10501B2A  K4B2-07.19 10501B2A  \n\r" + blanks48 +
               "K4B2-07.14 10501B2A  \n\r\n\r";
    listing += row("FLOW 2", "K4A1-07.08") + "K4B2-17.14 10501B2A  \n\r\n\r";
    listing += "\n\r10501A1A.DBF Inputs\n\r" + rule;

    const size_t a1_size = a1.bytes().size(), b2_size = b2.bytes().size();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        auto r = run(P, "1\n1\n5\n1\ny\n");
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(file(P + "10501A1A.DBF"), rewritten(a1x, a1_size));
        EXPECT_EQ(file(P + "10501B2A.DBF"), rewritten(b2x, b2_size));
        EXPECT_EQ(file(P + "10502A1A.DBF"), other.bytes());
        EXPECT_EQ(file(P + "10501XRF.LOG"), log);
        EXPECT_EQ(file(P + "10501XRF.OUT"), testutil::crlf(listing));
        for (const char* w : {"INPTINDX.DAT", "INPTFILE.DAT", "OUPTINDX.DAT", "OUPTFILE.DAT", "FILEINFO.DAT"})
            EXPECT_FALSE(exists(P + w)) << w;
        EXPECT_TRUE(exists(P + "DIRECT.DAT"));
        EXPECT_FALSE(exists("c/LIST.DAT"));
        EXPECT_NE(r.out.find("\x1b[2J\x1b[1;1HPrinting text cross_reference\n"), std::string::npos);
    }
}

// PCU scope, semi-deep, verbose and no_del: a class-8 output pairs with a
// class-7 input of another module in pass 2, unless its own module has a
// class-7 input of the description; a module without a module header file
// gets "??".
TEST_F(Qlxxref, PcuScopeSemiDeepPassTwoVerboseKeepsWorkFiles) {
    Words level = fixture::class8_block("OUTBLK", 1000, 2000, "LEVEL", 21);  // M1A1-02.08
    Words temp = fixture::class8_block("OUTBLK", 1000, 1500, "TEMP", 22);    // M1A1-07.08
    Drawing out;
    out.add(sheet_frame()).add(level).add(temp);
    Words own = fixture::class7_block("C7IN", 1500, 1000, {"TEMP", "", ""});  // M1B1-12.15
    Drawing own_module;
    own_module.add(sheet_frame()).add(own);
    Words reader = fixture::class7_block("C7IN", 1500, 1500, {"LEVEL", "TEMP", "PRESSURE"});  // ??A1-07.15
    Drawing other;
    other.add(sheet_frame()).add(reader);
    put("c/PROJ/P05/10501A1A.DBF", out.bytes());
    put("c/PROJ/P05/10501B1A.DBF", own_module.bytes());
    put("c/PROJ/P05/10502A1A.DBF", other.bytes());
    put("c/PROJ/P05/10501.MHD", mhd_with_id("M1"));

    auto r = run("c/PROJ", "2\n1\n5\nn\n", {"verbose", "no_del"});
    ASSERT_EQ(r.exit_code, 0) << r.out;

    Drawing outx;
    Words levelx = level;
    set_slot(levelx, 1, "??A1-07.15");
    outx.add(sheet_frame()).add(levelx).add(temp);
    Drawing otherx;
    Words readerx = reader;
    set_slot(readerx, 1, "M1A1-02.08");
    otherx.add(sheet_frame()).add(readerx);
    EXPECT_EQ(file("c/PROJ/P05/10501A1A.DBF"), rewritten(outx, out.bytes().size()));
    EXPECT_EQ(file("c/PROJ/P05/10501B1A.DBF"), rewritten(own_module, own_module.bytes().size()));
    EXPECT_EQ(file("c/PROJ/P05/10502A1A.DBF"), rewritten(otherx, other.bytes().size()));

    const std::string passes = L("Resolving drawing P05\\10502A1A.DBF") + L("Resolving drawing P05\\10501B1A.DBF") +
                               L("Resolving drawing P05\\10501A1A.DBF");
    EXPECT_EQ(file("c/PROJ/105XRF.LOG"),
              L("Working on P05\\10501A1A.DBF") + L("Working on P05\\10501B1A.DBF") +
                  L("Blank description in file P05\\10501B1A.DBF ") +
                  L("Blank description in file P05\\10501B1A.DBF ") + L("Working on P05\\10502A1A.DBF") +
                  L("Performing resolve pass # 1") + passes + L("Performing resolve pass # 2") + passes +
                  L("Unresolved Input                           TEMP ??A1-07.15 In File P05\\10502A1A.DBF") +
                  L("Unresolved Input                           TEMP M1B1-12.15 In File P05\\10501B1A.DBF") +
                  L("Unresolved Input                       PRESSURE ??A1-07.15 In File P05\\10502A1A.DBF") +
                  L("Unresolved Output                           TEMP M1A1-07.08 In File P05\\10501A1A.DBF"));
    EXPECT_FALSE(exists("c/PROJ/105XRF.OUT"));

    // The module-id message (screen only) once per filed reference of 10502.
    size_t at = 0, count = 0;
    while ((at = r.out.find("Can't open file P05\\10502.MHD for module id\n", at)) != std::string::npos) ++count, ++at;
    EXPECT_EQ(count, 3u);
    // Pass 1 refuses by class alone and looks no drawing up; pass 2 pairs
    // LEVEL after the input's side has set its resolved field to 2.
    EXPECT_NE(r.out.find("\n Inputs\nfn_ntry.class = 7\nfn1_ntry.class = 8\n"
                         "scr_fle_inf.f_name = P05\\10502A1A.DBF\nscr1_fle_inf.f_name = \n"
                         "skip =1 fn_ntry.resolved = 0 fn1_ntry.resolved = 0\nf_entr.desc = LEVEL\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\n Outputs\nfn_ntry.class = 8\nfn1_ntry.class = 7\n"
                         "scr_fle_inf.f_name = P05\\10501A1A.DBF\nscr1_fle_inf.f_name = P05\\10502A1A.DBF\n"
                         "skip =0 fn_ntry.resolved = 0 fn1_ntry.resolved = 2\nf_entr.desc = LEVEL\n"),
              std::string::npos);
    for (const char* w : {"INPTINDX.DAT", "OUPTINDX.DAT"}) EXPECT_EQ(file(std::string("c/PROJ/") + w).size(), 256u);
    for (const char* w : {"INPTFILE.DAT", "OUPTFILE.DAT", "FILEINFO.DAT"})
        EXPECT_TRUE(exists(std::string("c/PROJ/") + w)) << w;
}

// Loop scope, deep, reached through the directory hint of the start
// directory's module header file: log and work files stay in the start
// directory (the work files deleted there, not beside the drawings), while
// direct.dat and the drawing paths belong to the hinted directory.
TEST_F(Qlxxref, LoopScopeDeepThroughHint) {
    std::string hint_mhd(512, '\0');
    hint_mhd[154] = 'Y';
    hint_mhd.replace(164, 8, "C:\\PROJ\\");
    put("c/START/10101.MHD", hint_mhd);
    put("c/PROJ/INPTINDX.DAT", "not a work file");

    Words x1 = fixture::class8_block("OUTBLK", 1000, 2000, "X1", 31);          // A1A1-02.08
    Words reader = fixture::class7_block("C7IN", 1500, 1500, {"X2", "", ""});  // A1A1-07.15
    Drawing a;
    a.add(sheet_frame()).add(x1).add(reader);
    Words in_x1 = fixture::class8_block("INBLK", 1500, 1500, "X1");  // A1B1-07.14
    Drawing b;
    b.add(sheet_frame()).add(in_x1);
    Words x2 = fixture::class8_block("OUTBLK", 1000, 2000, "X2", 32);  // ??A1-02.08
    Drawing c;
    c.add(sheet_frame()).add(x2);
    put("c/PROJ/L1/P01/10101A1A.DBF", a.bytes());
    put("c/PROJ/L1/P01/10101B1A.DBF", b.bytes());
    put("c/PROJ/L1/P02/10201A1A.DBF", c.bytes());
    put("c/PROJ/L1/P01/10101.MHD", mhd_with_id("A1"));

    // no_del counts only as the second argument: the work files still go.
    auto r = run("c/START", "3\n1\nY\n", {"no_del"});
    ASSERT_EQ(r.exit_code, 0) << r.out;

    set_slot(x1, 1, "A1B1-07.14");
    set_slot(reader, 1, "??A1-02.08");
    set_slot(in_x1, 1, "A1A1-02.08");
    set_slot(x2, 1, "A1A1-07.15");
    Drawing ax, bx, cx;
    ax.add(sheet_frame()).add(x1).add(reader);
    bx.add(sheet_frame()).add(in_x1);
    cx.add(sheet_frame()).add(x2);
    EXPECT_EQ(file("c/PROJ/L1/P01/10101A1A.DBF"), rewritten(ax, a.bytes().size()));
    EXPECT_EQ(file("c/PROJ/L1/P01/10101B1A.DBF"), rewritten(bx, b.bytes().size()));
    EXPECT_EQ(file("c/PROJ/L1/P02/10201A1A.DBF"), rewritten(cx, c.bytes().size()));

    const std::string passes = L("Resolving drawing L1\\P02\\10201A1A.DBF") +
                               L("Resolving drawing L1\\P01\\10101B1A.DBF") +
                               L("Resolving drawing L1\\P01\\10101A1A.DBF");
    EXPECT_EQ(file("c/START/1XRF.LOG"),
              L("Working on L1\\P01\\10101A1A.DBF") + L("Blank description in file L1\\P01\\10101A1A.DBF ") +
                  L("Blank description in file L1\\P01\\10101A1A.DBF ") + L("Working on L1\\P01\\10101B1A.DBF") +
                  L("Working on L1\\P02\\10201A1A.DBF") + L("Performing resolve pass # 1") + passes +
                  L("Performing resolve pass # 2") + passes +
                  L("Printing Cross-reference for file L1\\P02\\10201A1A.DBF") +
                  L("Printing Cross-reference for file L1\\P01\\10101B1A.DBF") +
                  L("Printing Cross-reference for file L1\\P01\\10101A1A.DBF"));
    EXPECT_TRUE(exists("c/PROJ/1XRF.OUT"));
    EXPECT_FALSE(exists("c/START/1XRF.OUT"));
    EXPECT_EQ(file("c/PROJ/INPTINDX.DAT"), "not a work file");
    for (const char* w : {"INPTINDX.DAT", "INPTFILE.DAT", "OUPTINDX.DAT", "OUPTFILE.DAT", "FILEINFO.DAT"})
        EXPECT_FALSE(exists(std::string("c/START/") + w)) << w;
    EXPECT_TRUE(exists("c/PROJ/DIRECT.DAT"));
    EXPECT_FALSE(exists("c/START/DIRECT.DAT"));
}

// Damaged input is reported and left whole: a truncated drawing, a block too
// short for the references its shape counts, a shape missing from the
// library.
TEST_F(Qlxxref, DamagedInputsAreReportedAndLeftWhole) {
    const std::string P = "c/PROJ/";
    Drawing full;
    full.add(sheet_frame()).add(fixture::class8_block("OUTBLK", 1000, 2000, "Z1"));
    std::string truncated = full.bytes().substr(0, 300);
    put(P + "10501A1A.DBF", truncated);

    // C7IN counts three inputs; the block has room for the first only. The
    // record after it must not be read as a description or written over.
    Words shortblk = fixture::class7_block("C7IN", 1500, 1500, {"Z1"});
    Words trailer = fixture::raw_record(20, 40);
    fixture::put_text(trailer, 5, "NOT A DESCRIPTION OF ANYTHING", 30);
    Words unknown = fixture::class8_block("NOSUCH", 2000, 2000, "Z1");
    Drawing b;
    b.add(sheet_frame()).add(shortblk).add(trailer).add(unknown);
    put(P + "10501B1A.DBF", b.bytes());

    auto r = run(P, "1\n1\n5\n1\nN\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(file(P + "10501A1A.DBF"), truncated);
    EXPECT_EQ(file(P + "10501B1A.DBF"), rewritten(b, b.bytes().size()));
    EXPECT_EQ(file(P + "10501XRF.LOG"),
              L("Working on 10501A1A.DBF") + L("Damaged drawing 10501A1A.DBF ... skipping") +
                  L("Working on 10501B1A.DBF") +
                  L("Reference 2 of block at 135 in 10501B1A.DBF outside its block ... skipping") +
                  L("Reference 3 of block at 135 in 10501B1A.DBF outside its block ... skipping") +
                  L("Shape NOSUCH not found in SHAPE.LBR ... skipping") + L("Performing resolve pass # 1") +
                  L("Resolving drawing 10501B1A.DBF") + L("Performing resolve pass # 2") +
                  L("Resolving drawing 10501B1A.DBF") +
                  L("Unresolved Input                             Z1 ??B1-07.15 In File 10501B1A.DBF"));
}

// A shape directory whose block links to itself is read once: the lookup
// ends and the run resolves as with a sound library.
TEST_F(Qlxxref, LoopingShapeDirectoryIsReadOnce) {
    put("c/QPT/SHAPE.LBR", fixture::looping_library_bytes());
    Words out = fixture::class8_block("OUTBLK", 1000, 2000, "R");  // ??A1-02.08
    Words in = fixture::class8_block("INBLK", 1500, 1500, "R");    // ??B1-07.14
    Drawing a, b;
    a.add(sheet_frame()).add(out);
    b.add(sheet_frame()).add(in);
    put("c/PROJ/10501A1A.DBF", a.bytes());
    put("c/PROJ/10501B1A.DBF", b.bytes());
    auto r = run("c/PROJ", "1\n1\n5\n1\nN\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    set_slot(out, 1, "??B1-07.14");
    set_slot(in, 1, "??A1-02.08");
    Drawing ax, bx;
    ax.add(sheet_frame()).add(out);
    bx.add(sheet_frame()).add(in);
    EXPECT_EQ(file("c/PROJ/10501A1A.DBF"), rewritten(ax, a.bytes().size()));
    EXPECT_EQ(file("c/PROJ/10501B1A.DBF"), rewritten(bx, b.bytes().size()));
    // One directory record per used entry, read once: 6 shapes of 22 bytes.
    EXPECT_EQ(file("c/PROJ/DIRECT.DAT").size(), 6u * 22);
}

// A drawing whose record area cannot take the xref text its output needs:
// the overflow messages, exit 1, that drawing untouched, the drawing handled
// before it rewritten, the work files left.
TEST_F(Qlxxref, RecordAreaOverflowEndsTheRun) {
    const std::string P = "c/PROJ/";
    Drawing full;
    full.add(sheet_frame()).add(fixture::class8_block("OUTBLK", 1000, 2000, "Q"));
    full.add(fixture::raw_record(99, 9990 - 1 - 7 - 35));
    ASSERT_EQ(full.record_area(), 9990);
    Words in = fixture::class8_block("INBLK", 1500, 1500, "Q");
    Drawing b;
    b.add(sheet_frame()).add(in).add(in);
    put(P + "10501A1A.DBF", full.bytes());
    put(P + "10501B1A.DBF", b.bytes());

    auto r = run(P, "1\n1\n5\n1\nN\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(file(P + "10501A1A.DBF"), full.bytes());
    EXPECT_NE(file(P + "10501B1A.DBF"), b.bytes());
    std::string log = file(P + "10501XRF.LOG");
    const std::string tail = L("Resolving drawing 10501A1A.DBF") + "Serious error ... execution aborting\n\r" +
                             "Database overflow (cannot add required xref text strings\n";
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    EXPECT_NE(r.out.find("\nSerious error ... execution aborting\n\rDatabase overflow (cannot add required xref "
                         "text strings\n"),
              std::string::npos);
    EXPECT_TRUE(exists(P + "INPTINDX.DAT"));
}

TEST_F(Qlxxref, DialogueEndsAndALogThatCannotBeMade) {
    testutil::make_dirs(tmp / "c/PROJ/10501XRF.LOG");
    struct Case {
        std::string input, message;
    } cases[] = {
        {"", "Unexpected end of input\n"},
        {"1\n1\n", "Unexpected end of input\n"},
        {"1\n1\n5\n1\n", "Unable to open 10501xrf.log\n"},
        // End of input at the listing question ends the run too, before any
        // drawing is scanned or rewritten.
        {"3\n1\n", "Unexpected end of input\n"},
    };
    Drawing drawing;
    drawing.add(sheet_frame()).add(fixture::class8_block("OUTBLK", 1000, 2000, "FLOW 1", 11));
    put("c/PROJ/10101A1A.DBF", drawing.bytes());
    for (const auto& c : cases) {
        auto r = run("c/PROJ", c.input);
        EXPECT_EQ(r.exit_code, 1) << c.input;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(file("c/PROJ/10101A1A.DBF"), drawing.bytes()) << c.input;
        EXPECT_EQ(r.out.find("scan directories"), std::string::npos) << r.out;
    }
}

// Outputs made anew under a fixed name never follow a link or open a FIFO,
// device or directory planted in their place: the run stops with the
// message for a file that cannot be made, before a drawing is touched, and
// the link's target keeps its bytes.
TEST_F(Qlxxref, OutputsInPlantedPlacesAreRefused) {
    Drawing drawing;
    drawing.add(sheet_frame()).add(fixture::class8_block("OUTBLK", 1000, 2000, "FLOW 1", 11));
    put("c/PROJ/10501A1A.DBF", drawing.bytes());
    put("victim", "keep me");
    enum Kind { LINK, FIFO, DIR };
    struct Case {
        const char* name;
        Kind kind;
        const char* message;
    } cases[] = {
        {"10501XRF.LOG", LINK, "Unable to open 10501xrf.log\n"},
        {"10501XRF.LOG", FIFO, "Unable to open 10501xrf.log\n"},
        {"10501XRF.OUT", LINK, "Unable to open 10501xrf.out\n"},
        {"10501XRF.OUT", DIR, "Unable to open 10501xrf.out\n"},
        {"INPTFILE.DAT", LINK, "Unable to open inptfile.dat\n"},
        {"FILEINFO.DAT", FIFO, "Unable to open fileinfo.dat\n"},
        {"DIRECT.DAT", LINK, "Can't open direct.dat\n"},
    };
    for (const auto& c : cases) {
        // What an earlier refused run left (its work files) goes first.
        for (const auto& e : std::filesystem::directory_iterator(tmp / "c/PROJ"))
            if (e.path().extension() != ".DBF") std::filesystem::remove_all(e.path());
        const std::string place = tmp / ("c/PROJ/" + std::string(c.name));
        if (c.kind == LINK) {
            ASSERT_EQ(::symlink((tmp / "victim").c_str(), place.c_str()), 0) << place << " " << std::strerror(errno);
        } else if (c.kind == FIFO) {
            ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0);
        } else {
            testutil::make_dirs(place);
        }
        auto r = run("c/PROJ", "1\n1\n5\n1\nY\n");
        EXPECT_EQ(r.exit_code, 1) << c.name << r.out << r.err;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << r.out;
        EXPECT_EQ(file("victim"), "keep me") << c.name;
        EXPECT_EQ(file("c/PROJ/10501A1A.DBF"), drawing.bytes()) << c.name;
    }
}

// A directory inside the scope that cannot be read is said so on the screen
// and in the log, and the run goes on with the rest. Run as an ordinary user
// (a superuser reads every directory).
TEST_F(Qlxxref, UnreadableDirectoryIsReportedAndSkipped) {
    Drawing a, b;
    a.add(sheet_frame()).add(fixture::class8_block("OUTBLK", 1000, 2000, "FLOW 1", 11));
    b.add(sheet_frame()).add(fixture::class8_block("INBLK", 1500, 1500, "FLOW 1"));
    put("c/PROJ/L1/P05/10501A1A.DBF", a.bytes());
    put("c/PROJ/L1/P06/10601A1A.DBF", b.bytes());
    namespace fs = std::filesystem;
    testutil::open_tree_to_others(tmp.path());
    fs::permissions(tmp / "c/PROJ/L1/P06", fs::perms::owner_write | fs::perms::owner_exec);
    std::vector<std::string> argv;
    if (!testutil::ordinary_user_argv(argv)) GTEST_SKIP() << "no setpriv to run as an ordinary user";
    argv.push_back(std::string(QPT_BIN_DIR) + "/qlxxref");
    testutil::RunOptions o;
    o.cwd = tmp / "c/PROJ";
    o.env["QPT_DRIVES"] = "C=" + tmp / "c";
    o.input = "3\n1\nN\n";
    o.stdin_null = false;
    auto r = testutil::run(argv, o);
    fs::permissions(tmp / "c/PROJ/L1/P06", fs::perms::all);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Cannot read directory L1\\P06 ... skipping\n"), std::string::npos) << r.out;
    EXPECT_NE(file("c/PROJ/1XRF.LOG").find("Cannot read directory L1\\P06 ... skipping\n\r"), std::string::npos);
    EXPECT_EQ(file("c/PROJ/L1/P06/10601A1A.DBF"), b.bytes());
}

}  // namespace

namespace {

// Standard output is buffered when it is no terminal, yet each question
// reaches it before its answer is read: the answers here are written only
// once their question has been read back, so a question held in the buffer
// would stall the run (and fail the test at its time limit).
TEST_F(Qlxxref, EachQuestionIsShownBeforeItsAnswerIsRead) {
    put("PROJ/L1/P05/1050501A.DBF", Drawing().add(sheet_frame()).bytes());
    int to_child[2], from_child[2];
    ASSERT_EQ(::pipe(to_child), 0);
    ASSERT_EQ(::pipe(from_child), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(to_child[0], 0);
        ::dup2(from_child[1], 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1], null}) ::close(fd);
        if (::chdir((tmp / "PROJ").c_str()) != 0) ::_exit(126);
        ::setenv("QPT_DRIVES", ("C=" + tmp / "c").c_str(), 1);
        std::string bin = std::string(QPT_BIN_DIR) + "/qlxxref";
        ::execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    std::string seen;
    auto wait_for = [&](const std::string& question) {
        while (seen.find(question) == std::string::npos) {
            pollfd p{from_child[0], POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0) return false;
            char buf[4096];
            ssize_t n = ::read(from_child[0], buf, sizeof buf);
            if (n <= 0) return false;
            seen.append(buf, static_cast<size_t>(n));
        }
        return true;
    };
    const std::pair<const char*, const char*> dialogue[] = {
        {"Enter your selection: ", "3\n"}, {"LOOP ADDRESS: ", "1\n"}, {"(Y or N)? ", "N\n"}};
    bool all_shown = true;
    for (const auto& [question, answer] : dialogue) {
        all_shown = all_shown && wait_for(question);
        EXPECT_TRUE(all_shown) << question << " not shown; shown:\n" << seen;
        if (!all_shown) break;
        ASSERT_EQ(::write(to_child[1], answer, std::strlen(answer)), static_cast<ssize_t>(std::strlen(answer)));
    }
    ::close(to_child[1]);
    if (all_shown) {
        // The rest of the run, to its end.
        EXPECT_FALSE(wait_for("never shown"));
        EXPECT_NE(seen.find("Beginning resolution phase"), std::string::npos);
    }
    ::close(from_child[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (all_shown) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// The shipped sample project, on a copy, with the shipped shape library:
// the findings its description promises, and its older revision untouched.
TEST(QlxxrefSample, RunsOnACopyOfTheShippedProject) {
    testutil::TempDir tmp;
    std::filesystem::copy(std::string(QPT_SOURCE_DIR) + "/examples/qlxxref", tmp.path(),
                          std::filesystem::copy_options::recursive);
    const std::string old = read_file(tmp / "L1/P01/1010101A.DBF");
    testutil::RunOptions o;
    o.cwd = tmp.path();
    o.unset = {"QPT_DRIVES"};
    o.input = "3\n1\nY\n";
    o.stdin_null = false;
    auto r = testutil::run({std::string(QPT_BIN_DIR) + "/qlxxref"}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::string log = read_file(tmp / "1XRF.LOG");
    size_t from = log.find("Unresolved Input");
    ASSERT_NE(from, std::string::npos);
    size_t to = log.find("Printing Cross-reference");
    EXPECT_EQ(log.substr(from, to - from),
              L("Unresolved Input             L1P01M01 NO SOURCE A104-02.22 In File L1\\P01\\1010104A.DBF") +
                  L("Unresolved Input                 L1P01M01 SPARE A103-02.23 In File L1\\P01\\1010103A.DBF") +
                  L("Unresolved Input               L1P02M03 MISSING B303-02.22 In File L1\\P02\\1020303A.DBF") +
                  L("Unresolved Output              L1P02M01 CALC OUT B102-02.18 In File L1\\P02\\1020102A.DBF") +
                  L("Unresolved Output              L1P01M02 CALC OUT A202-02.18 In File L1\\P01\\1010202A.DBF") +
                  L("Duplicate Output               L1P01M01 FLOW 04 A101-02.16 In File L1\\P01\\1010101B.DBF"));
    EXPECT_NE(log.find(L("Duplicate output description L1P01M02 FLOW 02 in file L1\\P01\\1010203A.DBF ... skipping")),
              std::string::npos);
    EXPECT_EQ(read_file(tmp / "L1/P01/1010101A.DBF"), old);
    EXPECT_TRUE(testutil::file_exists(tmp / "1XRF.OUT"));
}

}  // namespace
