/*
 * Writes the module, drawing and directory lists into real directory trees and compares the
 * resulting files byte for byte. One table of choices drives two tests: direct calls that scan,
 * select, build the tree and write, and the mpick program steered by a key script. The failure
 * tests block, limit or replace single output files and check the message, the exit code and the
 * directory the run stopped in. The remaining tests cover the drawing table's limit and the name
 * helpers.
 */
#include "mpick/lists.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/resource.h>

#include "dos/drives.h"
#include "tests/mpick/harness.h"

namespace {

using mpick_test::By;
using mpick_test::capture;
using mpick_test::choose;
using mpick_test::drawing_list;
using testutil::crlf;

using mpick_test::Files;
using mpick_test::snapshot;

// The list writing of a run, in the program's order: old MSTR.LST files
// deleted, module lists written (drawing lists unless no_lists), MPICK.LST.
void write_lists(const mpick::ModuleNode& root, const std::string& start_dir, int no_lists) {
    // Only MSTR.LST files are deleted, whatever no_lists says. That is why an old 21401.LST
    // survives a run without drawing lists.
    mpick::delete_old_lists(nullptr, &root, 1, start_dir, mpick::LISTS_MSTR_ONLY);
    mpick::write_module_lists(nullptr, &root, 1, start_dir, no_lists ? mpick::LISTS_MSTR_ONLY : mpick::LISTS_BOTH);
    mpick::BUILD_MPICK_LIST(nullptr, &root, start_dir, 0);
}

struct RunCase {
    const char* name;
    // May be null; both tests check before calling it, and call it after build_project so that it
    // can add to or overwrite the shared files.
    std::function<void(mpick_test::ProjectTest&)> prepare;  // files added to the shared project
    int scan_cfg;
    std::function<void(mpick::AllmodList&)> select;
    int no_lists;
    // Paths are relative to D:\PROJ. The entries are laid over a snapshot taken before the run, so
    // each one either replaces an old file's bytes or adds a file.
    Files changed;  // files written, with their bytes
    // The same choice made on the program's selection screen.
    std::vector<std::string> options;
    const char* keys;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the structure.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// A stem is the first seven characters and the eighth is the revision. 2140101C beats 2140101A,
// 214010AB is stem 214010A with revision B, and 21401Z9 has no revision. 21401ZA, 21401!!X and the
// names too short for a sheet are left out.
const std::string k21401 = drawing_list({"2140101C.DBF", "2140102A.DBF", "214010AB.DBF", "21401Z9.DBF"});
const std::string k21402 = drawing_list({"2140201A.DBF"});
// Revision 81 hex wins over Z, which holds only if characters compare as unsigned values.
const std::string k41101 = drawing_list({"4110101\x81.DBF"});

const RunCase kRuns[] = {
    {"EachModuleSingly",
     nullptr,
     0,
     [](mpick::AllmodList& l) {
         // 21401.MHD stands in both A and B, but the expected files have it under A alone. 123
         // gets a list with a count of zero, since neither 123.DBF nor 12301.DBF is taken as a
         // drawing, and ABCDEFGH is cut to the five characters ABCDE.
         for (auto n : {"11201.MHD", "21401.MHD", "21402.MHD", "31101.MHD", "123.MHD", "41101.MHD", "ABCDEFGH.MHD"})
             choose(l, By::Module, n);
     },
     0,
     {{"MSTR.LST", crlf("11201\n")},
      {"11201.LST", drawing_list({"1120101B.DBF", "1120102A.DBF"})},
      {"MPICK.LST", crlf("D:\\PROJ\nD:\\PROJ\\A\nD:\\PROJ\\B\nD:\\PROJ\\A\\SUB\n")},
      {"A/MSTR.LST", crlf("21401\n21402\n")},
      {"A/21401.LST", k21401},
      {"A/21402.LST", k21402},
      {"A/SUB/MSTR.LST", crlf("31101\n")},
      {"A/SUB/31101.LST", drawing_list({"3110101A.DBF"})},
      {"B/MSTR.LST", crlf("123\n41101\nABCDE\n")},
      {"B/123.LST", drawing_list({})},
      {"B/41101.LST", k41101},
      {"B/ABCDE.LST", drawing_list({"ABCDE01A.DBF"})}},
     {},
     "Enter Enter Enter Enter Enter Tab Enter Enter F10"},
    {"ByRing",
     nullptr,
     0,
     [](mpick::AllmodList& l) { choose(l, By::Ring, "21401.MHD"); },
     0,
     {{"MPICK.LST", crlf("D:\\PROJ\\A\n")},
      {"A/MSTR.LST", crlf("21401\n21402\n")},
      {"A/21401.LST", k21401},
      {"A/21402.LST", k21402}},
     {},
     "F2 Tab Enter F10"},
    // /N: no drawing list is written or deleted, an old one stays.
    {"ByPcuWithoutDrawingLists",
     [](mpick_test::ProjectTest& t) { t.file("A/21401.LST", "OLD LIST"); },
     0,
     [](mpick::AllmodList& l) { choose(l, By::Pcu, "21401.MHD"); },
     1,
     {{"MPICK.LST", crlf("D:\\PROJ\\A\n")}, {"A/MSTR.LST", crlf("21401\n21402\n")}},
     {"-N"},
     "F3 Tab Enter F10"},
    // /C: module configuration files instead of module header files.
    {"ByJobOfConfigurationFiles",
     nullptr,
     1,
     [](mpick::AllmodList& l) { choose(l, By::Job, ""); },
     0,
     {{"MPICK.LST", crlf("D:\\PROJ\\B\nD:\\PROJ\\B\\C\n")},
      {"B/MSTR.LST", crlf("41101\n")},
      {"B/41101.LST", k41101},
      {"B/C/MSTR.LST", crlf("51101\n")},
      {"B/C/51101.LST", drawing_list({})}},
     {"/C"},
     "F1 Enter F10"},
    // A name beginning with an unprintable character gets no lists; the
    // module below it in the tree does, but its directory is not collected.
    {"UnprintableModuleName",
     [](mpick_test::ProjectTest& t) {
         // The literal is split because a hex escape takes in every hex digit that follows;
         // unsplit, it would swallow 1234.
         t.file(
             "A/\x80"
             "1234.MHD");
     },
     0,
     [](mpick::AllmodList& l) {
         for (auto n : {"11201.MHD",
                        "\x80"
                        "1234.MHD",
                        "41101.MHD"})
             choose(l, By::Module, n);
     },
     0,
     {{"MSTR.LST", crlf("11201\n")},
      {"11201.LST", drawing_list({"1120101B.DBF", "1120102A.DBF"})},
      {"MPICK.LST", crlf("D:\\PROJ\n")},
      {"B/MSTR.LST", crlf("41101\n")},
      {"B/41101.LST", k41101}},
     {},
     "Enter Tab Tab Enter Tab Tab Tab Enter F10"},
};

// Each test runs once per kRuns entry, and every run gets a new fixture with its own temporary
// tree.
class Lists : public mpick_test::ProjectTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(Lists, WritesExactlyTheExpectedFiles) {
    const RunCase& c = GetParam();
    build_project();
    if (c.prepare) c.prepare(*this);
    start();
    // Taken before anything is written, so files the run should leave alone are checked too. In
    // the two cases that write no lists in A, its old MSTR.LST must still hold the OLD line.
    Files expected = snapshot(proj(""));
    for (const auto& [path, bytes] : c.changed) expected[path] = bytes;

    mpick::AllmodList list;
    mpick::MAKE_ALLMOD_LIST(nullptr, list, c.scan_cfg);
    c.select(list);
    mpick::ModuleNode root;
    mpick::build_module_tree(nullptr, list, root, 1);
    auto r = capture([&] { write_lists(root, kStart, c.no_lists); });
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.out, "");
    // The writing changes into the module directories, so this checks that it also comes back.
    EXPECT_EQ(dos::get_cwd(), kStart);

    Files actual = snapshot(proj(""));
    for (const auto& [path, bytes] : expected) EXPECT_EQ(actual[path], bytes) << path;
    // The loop above finds wrong contents; this one finds files nobody asked for, such as a list
    // in the wrong directory.
    for (const auto& [path, bytes] : actual) EXPECT_TRUE(expected.count(path)) << "unexpected " << path;
}

// The program, choosing on its screen, writes the same files and says nothing.
TEST_P(Lists, TheProgramWritesTheSameFiles) {
    const RunCase& c = GetParam();
    build_project();
    if (c.prepare) c.prepare(*this);
    // The program has to remove this file: it is planted before the run and taken out of the
    // expectation below.
    file("STRINGS.KVT", "left from an earlier run");
    Files expected = snapshot(proj(""));
    expected.erase("STRINGS.KVT");
    for (const auto& [path, bytes] : c.changed) expected[path] = bytes;

    // start() is not called here, as run_mpick passes the drive table and the working directory to
    // the child process itself.
    auto run = run_mpick(c.options, c.keys);
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    EXPECT_EQ(run.result.out, "");
    EXPECT_EQ(snapshot(proj("")), expected);
}

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Choices, Lists, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

// Failure ends: the message, the exit code and where the run stopped.
class ListFailure : public mpick_test::ProjectTest {
protected:
    // The project with ring 2 chosen: modules 21401 and 21402 in D:\PROJ\A.
    void SetUp() override {
        // The base class has to come first: it creates the project directory that build_project
        // fills.
        ProjectTest::SetUp();
        build_project();
    }
    // Scans, selects and builds the tree outside the capture, so the outcome holds only what the
    // writing printed and how it ended. With bit 1 of lists set the whole sequence runs, otherwise
    // just the module and drawing lists.
    mpick_test::Outcome run_ring2(const std::string& start_dir = kStart, int lists = 3) {
        start();
        mpick::AllmodList list;
        mpick::MAKE_ALLMOD_LIST(nullptr, list, 0);
        choose(list, By::Ring, "2");
        root_ = std::make_unique<mpick::ModuleNode>();
        mpick::build_module_tree(nullptr, list, *root_, 1);
        // Runs between building the tree and writing, so a test can change the disk after the scan
        // has seen it intact.
        if (before_write) before_write();
        return capture([&] {
            if (lists & 1)
                write_lists(*root_, start_dir, 0);
            else
                mpick::write_module_lists(nullptr, root_.get(), 1, start_dir, mpick::LISTS_BOTH);
        });
    }
    // Opening a directory for writing fails even for root, which taking away permissions would not
    // achieve. Removing a file that is not there is no error.
    void replace_by_dir(const std::string& rel) {
        std::filesystem::remove(proj(rel));
        testutil::make_dirs(proj(rel));
    }
    std::function<void()> before_write;
    std::unique_ptr<mpick::ModuleNode> root_;
};

TEST_F(ListFailure, ModuleListCannotBeOpened) {
    replace_by_dir("A/MSTR.LST");
    auto r = run_ring2();
    // The run ends with 255 for MSTR.LST and MPICK.LST, but with 1 for a drawing list. It stops
    // where it stands, here in A.
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, "\nCan't open file MSTR.LST\n");
    EXPECT_EQ(dos::get_cwd(), "D:\\PROJ\\A");
}

TEST_F(ListFailure, DrawingListCannotBeCreated) {
    // A module's name goes into MSTR.LST before its drawing list is tried, so the failure leaves
    // 21401 there without 21402.
    replace_by_dir("A/21401.LST");
    auto r = run_ring2();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "\nCan't open file 21401.LST\n");
    EXPECT_EQ(dos::get_cwd(), "D:\\PROJ\\A");
    // The line written before the failure is on disk.
    EXPECT_EQ(testutil::read_file(proj("A/MSTR.LST")), crlf("21401\n"));
}

TEST_F(ListFailure, DirectoryListCannotBeOpened) {
    replace_by_dir("MPICK.LST");
    auto r = run_ring2();
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, "\nCan't open file MPICK.LST\n");
    // This list is written last, after the run has returned from the module directories.
    EXPECT_EQ(dos::get_cwd(), kStart);
}

// Regular files may grow to limit bytes while f runs (a full disk); what f
// printed goes through a pipe, which the limit does not reach.
mpick_test::Outcome capture_with_file_limit(rlim_t limit, const std::function<void()>& f) {
    mpick_test::Outcome result;
    int fds[2];
    // Without a pipe f is not run at all, and the outcome keeps its code of -1 and empty text.
    if (::pipe(fds) != 0) return result;
    // Text still buffered has to leave before the switch, or it would be counted as output of f.
    std::fflush(stdout);
    int saved = ::dup(STDOUT_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    struct rlimit kept {};
    ::getrlimit(RLIMIT_FSIZE, &kept);
    struct rlimit small = kept;
    // Only the soft limit goes down; the hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = limit;
    // By default this signal kills the process at the first write past the limit. Ignored, it lets
    // the write fail with an error that the code under test can report.
    auto old = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The program's end arrives as an exception; catching it here makes sure the limit, the signal
    // and standard output are put back.
    try {
        f();
    } catch (const qpt::ProgramExit& e) {
        result.code = e.code;
    }
    ::setrlimit(RLIMIT_FSIZE, &kept);
    std::signal(SIGXFSZ, old);
    // Flushed while standard output is still the pipe; after the switch back the text would miss
    // the result.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // Restoring standard output closed the pipe's last write end, so the loop meets an end of
    // file. Reading starts only now, so what f prints has to fit into the pipe's buffer.
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    return result;
}

// A write that fails after the open (a full disk) says so, with the exit
// code of the open's failure. A drawing list that cannot be written whole
// leaves the old list as it was and no temporary file.
TEST_F(ListFailure, FailedWritesAreReported) {
    file("A/21401.LST", "OLD LIST");
    start();
    mpick::AllmodList list;
    mpick::MAKE_ALLMOD_LIST(nullptr, list, 0);
    choose(list, By::Ring, "2");
    mpick::ModuleNode root;
    mpick::build_module_tree(nullptr, list, root, 1);
    struct Case {
        const char* file;
        rlim_t limit;
        std::function<void()> write;
        int code;
        const char* out;
    } cases[] = {
        {"A/MSTR.LST", 3, [&] { mpick::write_module_lists(nullptr, &root, 1, kStart, mpick::LISTS_MSTR_ONLY); }, 255,
         "\nCan't write file MSTR.LST\n"},
        {"A/21401.LST", 100, [&] { mpick::write_module_lists(nullptr, &root, 1, kStart, mpick::LISTS_DRAWINGS_ONLY); },
         1, "\nCan't write file 21401.LST\n"},
        {"MPICK.LST", 5, [&] { mpick::BUILD_MPICK_LIST(nullptr, &root, kStart, 0); }, 255,
         "\nCan't write file MPICK.LST\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // These cases call the writers without the deleting step, so the old module list is
        // removed by hand.
        std::filesystem::remove(proj("A/MSTR.LST"));
        auto r = capture_with_file_limit(c.limit, c.write);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        (void)!::chdir(proj("").c_str());
        // The DOS layer's directory is put back along with the host's, since a failing case can
        // stop in A.
        dos::change_dir(kStart);
    }
    EXPECT_EQ(testutil::read_file(proj("A/21401.LST")), "OLD LIST");
    for (const auto& e : std::filesystem::directory_iterator(proj("A")))
        EXPECT_EQ(e.path().filename().string().find(".qpt-"), std::string::npos) << e.path();
}

// Links, FIFOs and directories planted in the places of the drawing lists
// and MPICK.LST: a link's target is never written, a FIFO never waited on.
TEST_F(ListFailure, PlantedObjectsInTheListsPlaces) {
    // Lies beside drive D's directory, so no list belongs there and any change to it came through
    // a link.
    const std::string outside = tmp / "outside";
    struct Case {
        const char* file;
        bool fifo;  // else a link to the outside file
        int code;
        const char* out;
    } cases[] = {
        {"A/21401.LST", false, -1, ""},  // the link itself is replaced by the list
        {"A/21401.LST", true, 1, "\nCan't open file 21401.LST\n"},
        {"MPICK.LST", false, 255, "\nCan't open file MPICK.LST\n"},
        {"MPICK.LST", true, 255, "\nCan't open file MPICK.LST\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.fifo ? " FIFO" : " link"));
        testutil::write_file(outside, "outside");
        // Removes a link itself and not its target, and does nothing if the name is free.
        std::filesystem::remove(proj(c.file));
        // Opening a FIFO for writing normally blocks until a reader comes, so a wrong kind of open
        // would show as a hanging test.
        if (c.fifo)
            ASSERT_EQ(::mkfifo(proj(c.file).c_str(), 0600), 0);
        else
            ASSERT_EQ(::symlink(outside.c_str(), proj(c.file).c_str()), 0);
        auto r = run_ring2();
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(testutil::read_file(outside), "outside");
        if (c.code == -1) {
            EXPECT_EQ(testutil::read_file(proj(c.file)), k21401);
        }
        std::filesystem::remove(proj(c.file));
        (void)!::chdir(proj("").c_str());
    }
}

TEST_F(ListFailure, ModuleDirectoryGoneWritesNothingElsewhere) {
    // The tree was built from the old layout and still names D:\PROJ\A, which no longer exists
    // when the writing starts.
    before_write = [&] { std::filesystem::rename(proj("A"), proj("MOVED")); };
    auto r = run_ring2();
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, "\nCannot change to directory D:\\PROJ\\A\n");
    EXPECT_EQ(dos::get_cwd(), kStart);
    // If the failed directory change were ignored, the lists would land in the start directory.
    EXPECT_FALSE(testutil::file_exists(proj("MSTR.LST")));
    EXPECT_FALSE(testutil::file_exists(proj("21401.LST")));
    EXPECT_EQ(testutil::read_file(proj("MOVED/MSTR.LST")), "OLD\r\n");
}

TEST_F(ListFailure, StartDirectoryGone) {
    auto r = run_ring2("D:\\GONE");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, "\nCannot change to directory D:\\GONE\n");
    // The start directory is missed only on the way back from A, so the run stops there.
    EXPECT_EQ(dos::get_cwd(), "D:\\PROJ\\A");
}

class DrawingList : public mpick_test::ProjectTest {};

// 363 stems for 360 places: the first 360 in search order are kept, a later
// revision of a kept stem still replaces it, and the rest are reported.
TEST_F(DrawingList, TableHoldsAtMost360Stems) {
    // 36 * 10 = 360 stems from the loops and three more with a letter in last place. Sorted,
    // 611010A to 611010C fall between 6110109 and 6110110 and push 61101Z7, 61101Z8 and 61101Z9
    // out of the table.
    std::vector<std::string> stems;
    for (char a : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        for (char b : std::string("0123456789")) stems.push_back(std::string("61101") + a + b);
    for (auto extra : {"611010A", "611010B", "611010C"}) stems.push_back(extra);
    std::sort(stems.begin(), stems.end());
    ASSERT_EQ(stems.size(), 363u);
    for (const auto& s : stems) file(s + "A.DBF");
    // Index 359 is 61101Z6, the last stem kept. Its revision B is found when the table is already
    // full and must still take the place of A.
    file(stems[359] + "B.DBF");
    start();
    auto r = capture([] { mpick::MAKE_LIST_FILE("61101???.DBF", "61101.LST", "61101"); });
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.out, "Too many drawings for module 61101: 3 left out\n");
    std::vector<std::string> kept;
    for (size_t i = 0; i < 360; ++i) kept.push_back(stems[i] + (i == 359 ? "B.DBF" : "A.DBF"));
    EXPECT_EQ(testutil::read_file(proj("61101.LST")), drawing_list(kept));
}

// The sheet is the two characters after the five of the module: Z9 is still in range, ZA and !!
// are not, and a name without two sheet characters fails. The revision may be missing, as in
// 1234500.DBF.
TEST(DrawingNames, SheetFilterAndNameParts) {
    struct Case {
        const char* name;
        bool passes;
    } cases[] = {
        {"1234500A.DBF", true},  {"12345Z9A.DBF", true},  {"123450AA.DBF", true}, {"1234500.DBF", true},
        {"12345ZAA.DBF", false}, {"12345!!A.DBF", false}, {"123450.DBF", false},  {"12345A.DBF", false},
        {"12345.DBF", false},    {"12345", false},
    };
    for (const auto& c : cases) EXPECT_EQ(mpick::sheet_in_range(c.name), c.passes) << c.name;
    EXPECT_EQ(mpick::file_name_part("D:\\PROJ\\A\\2140101A.DBF"), "2140101A.DBF");
    EXPECT_EQ(mpick::file_name_part("D:2140101A.DBF"), "2140101A.DBF");
    EXPECT_EQ(mpick::file_name_part("2140101A.DBF"), "2140101A.DBF");
    // As a signed char 81 hex would be negative and sort before A; the order of revisions depends
    // on the unsigned comparison.
    EXPECT_LT(mpick::compare_names("2140101A.DBF", "2140101\x81.DBF"), 0);
}

}  // namespace
