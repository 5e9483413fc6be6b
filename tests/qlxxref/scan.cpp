/*
 * Runs the drawing scan over small directory trees and checks the list it leaves, its screen text
 * and its exit code. build_list_dat may first change directory on a hint in a module header file,
 * then settles on a flat, semi-deep or deep layout and writes fixed-size records to LIST.DAT, one
 * for each drawing kept. next_list_entry hands the records back and deletes the file at the end.
 * The two share state that outlives a call, so tests that scan several trees call reset_scan_state
 * and init_drives before each one.
 */
#include "qlxxref/scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/drives.h"
#include "qlxxref/queries.h"
#include "tests/qlxxref/fixture_tree.h"

namespace {

using namespace qlx;
using fixture::Structure;
using testutil::read_file;
using testutil::write_file;

// Each ? stands for one character of an eight-character stem, so the scopes fix its first five,
// three or one characters: 10502B1A.DBF is outside the first and inside the other two.
const char* MODULE_SCOPE = "10501???.DBF";
const char* PCU_SCOPE = "105?????.DBF";
const char* LOOP_SCOPE = "1???????.DBF";

std::string dos_path(std::string host_rel) {
    for (char& c : host_rel)
        if (c == '/') c = '\\';
    return host_rel;
}

// The scan starts in proj, one level below the temporary directory, which leaves room beside it
// for the trees of other drives and for a link's target.
class Scan : public fixture::QlxTest {
protected:
    // The base class goes first because proj() is built on its tmp, and the directory is made
    // before init_drives is given it as the start directory.
    void SetUp() override {
        QlxTest::SetUp();
        testutil::make_dirs(proj());
        init_drives("", proj());
    }
    std::string proj() { return tmp / "proj"; }

    // Builds the list; the screen it shows, and the exit code in `code`.
    std::string build(const char* scope, bool verbose = false, int* code = nullptr) {
        return screen_of([&] { build_list_dat(scope, verbose); }, code);
    }
    // The paths of the 50-byte records of a list file, each checked to be
    // its path, a NUL and zero bytes.
    std::vector<std::string> records(const std::string& host) {
        std::string bytes = read_file(host);
        // The loop below passes over an incomplete last record, so a torn list shows up only here.
        EXPECT_EQ(bytes.size() % LIST_RECORD_SIZE, 0u);
        std::vector<std::string> out;
        for (size_t at = 0; at + LIST_RECORD_SIZE <= bytes.size(); at += LIST_RECORD_SIZE) {
            std::string rec = bytes.substr(at, LIST_RECORD_SIZE);
            std::string path = rec.substr(0, rec.find('\0'));
            // Rebuilding the record from its path catches stray bytes behind the first NUL: a
            // 12-character path must be followed by 38 zero bytes.
            EXPECT_EQ(rec, path + std::string(LIST_RECORD_SIZE - path.size(), '\0'));
            out.push_back(path);
        }
        return out;
    }
};

// The name starts after the last backslash or colon, so a path ending in a backslash has an empty
// one. same_module drops the directory as well before it compares: 10501 matches 10501 whatever
// sheet and directory follow or precede it.
TEST_F(Scan, FileNamePart) {
    EXPECT_EQ(file_name_part("L1\\P05\\10501A1B.DBF"), "10501A1B.DBF");
    EXPECT_EQ(file_name_part("D:10501.MHD"), "10501.MHD");
    EXPECT_EQ(file_name_part("D:\\X\\"), "");
    EXPECT_EQ(file_name_part("10501A1B"), "10501A1B");
    EXPECT_TRUE(same_module("P05\\10501A1A.DBF", "10501B2A.DBF"));
    EXPECT_FALSE(same_module("10501A1A.DBF", "10502A1A.DBF"));
}

TEST_F(Scan, EachStructureAndScope) {
    // The last stem character is the revision, and A, C and B are given out of order so that the
    // result cannot depend on the order of creation. The lower-case 10502b2a.dbf must be matched
    // too and listed in upper case.
    const std::vector<std::string> drawings = {"10501A1A.DBF", "10501A1C.DBF", "10501A1B.DBF", "10501A2A.DBF",
                                               "10502B1A.DBF", "10502b2a.dbf", "10701A1A.DBF", "20501A1A.DBF"};
    // Found in name order: of stem 10501A1 the C revision stays.
    struct Case {
        const char* scope;
        std::vector<std::string> names;
    } cases[] = {
        {MODULE_SCOPE, {"10501A1C.DBF", "10501A2A.DBF"}},
        {PCU_SCOPE, {"10501A1C.DBF", "10501A2A.DBF", "10502B1A.DBF", "10502B2A.DBF"}},
        {LOOP_SCOPE, {"10501A1C.DBF", "10501A2A.DBF", "10502B1A.DBF", "10502B2A.DBF", "10701A1A.DBF"}},
    };
    for (Structure s : {Structure::flat, Structure::semideep, Structure::deep}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(s)) + " " + c.scope);
            testutil::TempDir dir;
            fixture::write_drawings(dir.path(), s, drawings);
            // Without the reset, the layout found for the previous tree could be carried into this
            // one.
            reset_scan_state();
            init_drives("", dir.path());
            EXPECT_EQ(build(c.scope), "");
            EXPECT_EQ(scan_state().structure, s == Structure::flat   ? STRUCTURE_FLAT
                                              : s == Structure::deep ? STRUCTURE_DEEP
                                                                     : STRUCTURE_SEMIDEEP);
            std::vector<std::string> expect;
            // place_of gives a host path with forward slashes, while the list holds DOS paths.
            for (const auto& n : c.names) expect.push_back(dos_path(fixture::place_of(s, n)));
            // The file has to be examined before the reading loop below, which deletes it on
            // reaching the end.
            EXPECT_EQ(records(dir / "LIST.DAT"), expect);
            std::vector<std::string> read_back;
            std::string path;
            while (next_list_entry(path)) read_back.push_back(path);
            EXPECT_EQ(read_back, expect);
            EXPECT_FALSE(testutil::file_exists(dir / "LIST.DAT"));
        }
    }
}

TEST_F(Scan, RevisionRuleAcrossDirectories) {
    // P05 is walked before PA5: a lower revision found later is dropped, an
    // equal one found later replaces the record.
    write_file(proj() + "/P05/10501A1C.DBF", "");
    write_file(proj() + "/P05/10501A2B.DBF", "");
    write_file(proj() + "/PA5/10501A1A.DBF", "");
    write_file(proj() + "/PA5/10501A2B.DBF", "");
    build(LOOP_SCOPE);
    // Stem 10501A1 keeps revision C from P05 and drops the A found later. Stem 10501A2 has B in
    // both directories, so the PA5 path takes over its record and the list still has two entries.
    EXPECT_EQ(records(proj() + "/LIST.DAT"), (std::vector<std::string>{"P05\\10501A1C.DBF", "PA5\\10501A2B.DBF"}));
}

// Semi-deep wins when both nested layouts are present, and directories such as BACKUP or L1X do
// not count as loop directories. A PCU directory needs a drawing in it to matter, so P01 with only
// a text file leaves the layout flat. A scope that matches nothing gives an empty list and no
// message, as long as some drawing is there to show the layout.
TEST_F(Scan, StructureDetection) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* scope;
        int structure;
        std::vector<std::string> list;
    } cases[] = {
        {"both deep and semi-deep",
         {"L1/P01/10101A1A.DBF", "P01/10101B1A.DBF"},
         LOOP_SCOPE,
         STRUCTURE_SEMIDEEP,
         {"P01\\10101B1A.DBF"}},
        {"other directory first",
         {"BACKUP/10101X1A.DBF", "L1/P01/10101A1A.DBF"},
         LOOP_SCOPE,
         STRUCTURE_DEEP,
         {"L1\\P01\\10101A1A.DBF"}},
        {"loop directory form",
         {"L1X/P01/10101A1A.DBF", "L2/P01/20101A1A.DBF"},
         "2???????.DBF",
         STRUCTURE_DEEP,
         {"L2\\P01\\20101A1A.DBF"}},
        {"PCU without scope drawings passed over",
         {"L1/P01/10101A1A.DBF", "L1/P02/20201A1A.DBF", "L1/P03/10301A1A.DBF"},
         LOOP_SCOPE,
         STRUCTURE_DEEP,
         {"L1\\P01\\10101A1A.DBF", "L1\\P03\\10301A1A.DBF"}},
        {"flat beside empty PCU directories",
         {"P01/NOTES.TXT", "10101A1A.DBF"},
         LOOP_SCOPE,
         STRUCTURE_FLAT,
         {"10101A1A.DBF"}},
        {"empty scope", {"10101A1A.DBF"}, "2???????.DBF", STRUCTURE_FLAT, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir;
        for (const auto& f : c.files) write_file(dir / f, "");
        reset_scan_state();
        init_drives("", dir.path());
        EXPECT_EQ(build(c.scope), "");
        EXPECT_EQ(scan_state().structure, c.structure);
        EXPECT_EQ(records(dir / "LIST.DAT"), c.list);
    }
}

TEST_F(Scan, UnfamiliarSurroundings) {
    write_file(proj() + "/P01/10101A1A.TXT", "");
    // Starts at 0 so that the 1 checked below can only come from the scan's exit.
    int code = 0;
    EXPECT_EQ(build(LOOP_SCOPE, false, &code),
              "You have put me in unfamiliar surroundings \n"
              "please put me in the correct subdirectory \n"
              "            Thank you\n");
    EXPECT_EQ(code, 1);
}

TEST_F(Scan, FileSearchesTakeRegularFilesOnly) {
    testutil::make_dirs(proj() + "/A.MHD");  // would be taken as the module header file
    testutil::make_dirs(proj() + "/10501A1A.DBF");
    // A FIFO fits the name pattern, but opening one for reading would wait for a writer, so it has
    // to be passed over by its type.
    ASSERT_EQ(::mkfifo((proj() + "/10501A2A.DBF").c_str(), 0644), 0);
    write_file(proj() + "/10501A3A.DBF", "");
    write_file(proj() + "/10501A4A.DBF", "");
    ::chmod((proj() + "/10501A4A.DBF").c_str(), 0444);  // read-only still counts
    EXPECT_EQ(build(MODULE_SCOPE), "");
    EXPECT_EQ(records(proj() + "/LIST.DAT"), (std::vector<std::string>{"10501A3A.DBF", "10501A4A.DBF"}));
}

TEST_F(Scan, HintOnAnotherDrive) {
    fixture::write_mhd(proj() + "/10501.MHD", "D:\\DRAWINGS\\");
    fixture::write_drawings(tmp / "d/DRAWINGS", Structure::semideep, {"10501A1A.DBF", "10502A1A.DBF"});
    // The header file lies in the start directory and the drawings on D:, so the scan finds them
    // only by following the hint.
    init_drives("D=" + tmp / "d", proj());
    std::string screen = build(PCU_SCOPE, true);
    EXPECT_EQ(screen,
              "I have found MHD file 10501.MHD\n"
              "I have found a mhd that contains\n"
              "directory D:\\DRAWINGS\\ I am changing directory\n"
              "I have concluded that there is a semi-deep structure\n"
              "PCU pattern is P05\n"
              "PCU pattern is P05\n"
              "Checking file P05\\10501A1A.DBF\n"
              "PCU pattern is P05\n"
              "Checking file P05\\10502A1A.DBF\n"
              "PCU pattern is P05\n");
    // The change of directory outlasts the scan, which lets the relative paths in the list be
    // opened from here.
    EXPECT_EQ(dos::get_cwd(), "D:\\DRAWINGS");
    // The list stays in the root of the drive it was made on.
    EXPECT_FALSE(testutil::file_exists(tmp / "d/LIST.DAT"));
    std::string path;
    // Read while the current drive is D:, so the list must be found where it was made and not
    // through the current directory.
    ASSERT_EQ(next_list_entry(path), 1);
    EXPECT_EQ(path, "P05\\10501A1A.DBF");
    ASSERT_EQ(next_list_entry(path), 1);
    EXPECT_EQ(path, "P05\\10502A1A.DBF");
    EXPECT_EQ(next_list_entry(path), 0);
    EXPECT_FALSE(testutil::file_exists(proj() + "/LIST.DAT"));
    // A call after the end returns 0 again, although the file is gone; only a list that was never
    // built is fatal.
    EXPECT_EQ(next_list_entry(path), 0);
}

TEST_F(Scan, VerboseTraceOfDeepAndFlatWalks) {
    // A deep walk names its directory pattern once, before its first
    // directory search (the semi-deep walk names it at every call).
    struct Case {
        Structure s;
        const char* screen;
    } cases[] = {
        {Structure::deep,
         "I have concluded that there is a deep structure\n"
         "PCU pattern is L1\\P05\n"
         "Checking file L1\\P05\\10501A1A.DBF\n"
         "Checking file L1\\P05\\10502A1A.DBF\n"},
        {Structure::flat,
         "I have concluded that there is a flat structure\n"
         "Checking file 10501A1A.DBF\n"
         "Checking file 10502A1A.DBF\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        testutil::TempDir dir;
        // 10601A1A.DBF is outside the PCU scope and must leave no line in the trace.
        fixture::write_drawings(dir.path(), c.s, {"10501A1A.DBF", "10502A1A.DBF", "10601A1A.DBF"});
        reset_scan_state();
        init_drives("", dir.path());
        EXPECT_EQ(build(PCU_SCOPE, true), c.screen);
    }
}

// A trailing blank or backslash is dropped from a hint, except in a root such as D:\, and a
// relative hint counts from the start directory. If the directory cannot be entered, a message is
// shown and the scan goes on where it started. The file of 170 bytes ends after the hint's first
// six characters, hence D:\DRA in its message.
TEST_F(Scan, HintForms) {
    struct Case {
        std::string mhd;  // bytes of 10501.MHD in the start directory
        const char* cwd;  // where the scan looks for drawings
        const char* screen;
    } cases[] = {
        {fixture::mhd_bytes("D:\\DRAWINGS "), "D:\\DRAWINGS", ""},
        {fixture::mhd_bytes("D:\\"), "D:\\", ""},
        {fixture::mhd_bytes("SUB\\."), "Z:\\SUB", ""},
        {fixture::mhd_bytes("\\SUB\\DEEP\\"), "Z:\\SUB\\DEEP", ""},
        {fixture::mhd_bytes("D:\\NOPE"), "Z:\\", "Cannot change to directory D:\\NOPE\n"},
        {fixture::mhd_bytes("Q:\\X"), "Z:\\", "Cannot change to directory Q:\\X\n"},
        {fixture::mhd_bytes("D:\\DRAWINGS", 512, ' '), "Z:\\", ""},  // flag blank: no hint
        {fixture::mhd_bytes("D:\\DRAWINGS", 150), "Z:\\", ""},       // too short for the flag
        // Too short for the whole hint: the missing bytes are zero, not junk.
        {fixture::mhd_bytes("D:\\DRAWINGS", 170), "Z:\\", "Cannot change to directory D:\\DRA\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cwd);
        testutil::TempDir dir;
        write_file(dir / "proj/10501.MHD", c.mhd);
        // The same drawing lies in every directory a hint can lead to, so the list is alike in all
        // cases and only the current directory tells where the scan looked.
        write_file(dir / "proj/10501A1A.DBF", "");
        write_file(dir / "proj/SUB/10501A1A.DBF", "");
        write_file(dir / "proj/SUB/DEEP/10501A1A.DBF", "");
        write_file(dir / "d/10501A1A.DBF", "");
        write_file(dir / "d/DRAWINGS/10501A1A.DBF", "");
        reset_scan_state();
        init_drives("D=" + dir / "d", dir / "proj");
        EXPECT_EQ(build(MODULE_SCOPE), c.screen);
        EXPECT_EQ(dos::get_cwd(), c.cwd);
        // The list is in the start directory even when the hint led to a subdirectory or to D:.
        EXPECT_EQ(records(dir / "proj/LIST.DAT"), (std::vector<std::string>{"10501A1A.DBF"}));
    }
}

TEST_F(Scan, ListInTheMappedDriveRoot) {
    write_file(tmp / "c/PROJ/10501A1A.DBF", "");
    // The start directory is below c, and the list goes into c itself, not beside the drawings in
    // PROJ.
    init_drives("", tmp / "c/PROJ");
    build(MODULE_SCOPE);
    EXPECT_EQ(records(tmp / "c/LIST.DAT"), (std::vector<std::string>{"10501A1A.DBF"}));
}

TEST_F(Scan, PlantedLinkIsNotFollowed) {
    write_file(proj() + "/10501A1A.DBF", "");
    write_file(tmp / "victim", "precious");
    // A create that followed the link would truncate the file it points to; the scan has to end
    // with code 1 and leave the target's text as it was.
    ASSERT_EQ(::symlink((tmp / "victim").c_str(), (proj() + "/LIST.DAT").c_str()), 0);
    int code = 0;
    EXPECT_EQ(build(MODULE_SCOPE, false, &code), "can't create list.dat in root directory\n");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(read_file(tmp / "victim"), "precious");
}

TEST_F(Scan, PlantedFifoIsRefused) {
    // Neither blocks nor is written through.
    write_file(proj() + "/10501A1A.DBF", "");
    // Nothing reads from this FIFO, so a plain open for writing would hang; that the test comes to
    // an end is part of the check.
    ASSERT_EQ(::mkfifo((proj() + "/LIST.DAT").c_str(), 0644), 0);
    int code = 0;
    EXPECT_EQ(build(MODULE_SCOPE, false, &code), "can't create list.dat in root directory\n");
    EXPECT_EQ(code, 1);
}

TEST_F(Scan, FailedListWriteEndsWith255) {
    write_file(proj() + "/10501A1A.DBF", "");
    write_file(proj() + "/10501A2A.DBF", "");
    int code = 0;
    std::string screen;
    {
        // The first record fills the limit exactly and the second cannot be written. The limit
        // applies only inside this block, so the checks that follow run without it.
        fixture::FileSizeLimit limit(LIST_RECORD_SIZE);  // room for one record
        screen = build(MODULE_SCOPE, false, &code);
    }
    EXPECT_EQ(screen, "Error writing list.dat in root directory\n");
    EXPECT_EQ(code, 255);
    // The record written before the failure stays in the list, whole.
    EXPECT_EQ(records(proj() + "/LIST.DAT").front(), "10501A1A.DBF");
}

// No list has been built here, so the first read ends the program with code 1, unlike a read past
// the end of a list, which returns 0.
TEST_F(Scan, MissingListIsFatal) {
    int code = 0;
    std::string path;
    EXPECT_EQ(screen_of([&] { next_list_entry(path); }, &code), "error opening list.dat in root directory\n");
    EXPECT_EQ(code, 1);
}

}  // namespace
