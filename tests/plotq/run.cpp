/*
 * Tests the print queue inside the test process: the record format, the queue file, and the run
 * with the outside programs replaced by a script. A test fills the fixture's queues of program
 * ends and free-space figures, then calls run(), which writes the queue, hands run_queue the
 * callbacks from world(), and reads the skip file before end_queue deletes it. What the run did is
 * then read from the recorded calls and waits, the text in the memory stream and the kit's screen
 * log. The scripts are used up as the run goes, so tests with several cases fill them again for
 * each.
 */
#include "plotq/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <deque>
#include <sys/resource.h>
#include <sys/stat.h>

#include "dos/drives.h"
#include "kit/kit.h"
#include "screenlib/state.h"
#include "tests/screenlib/help_fixture.h"
#include "tests/support/testutil.h"

namespace {

using helptest::LogEntry;
using helptest::parse_log;
using helptest::screens;

// A record is 30 characters and CR LF. A path may have 27 of them whatever the option, which
// leaves room for the longest tail: 27 + 3 for /SD is exactly 30. The numbers beside the two
// border cases leave out the backslash between directory and name, so 26 there is a path of 27 and
// fits, while 27 is one of 28 and is refused even with option 1, which adds no tail.
TEST(QueueRecord, TextsAndOutputNames) {
    struct Case {
        std::string dir, name;
        int option;
        bool fits;
        std::string text;  // the 30 characters
        std::string output;
    } cases[] = {
        {"C:\\WORK", "A1234567.DBF", 1, true, "C:\\WORK\\A1234567.DBF", "A1234567.PLT"},
        {"C:\\WORK", "A1234567.DBF", 2, true, "C:\\WORK\\A1234567.DBF/S", "A1234567.PLS"},
        {"C:\\WORK", "A1234567.DBF", 3, true, "C:\\WORK\\A1234567.DBF/SD", "A1234567.PLD"},
        {"C:", "B.DBF", 3, true, "C:\\B.DBF/SD", "B.PLD"},  // a drive root
        {"C:\\PROJECT\\L1\\P0", "123456.DBF", 3, true, "C:\\PROJECT\\L1\\P0\\123456.DBF/SD", "123456.PLD"},  // 26
        {"C:\\PROJECT\\L1\\P05", "123456.DBF", 1, false, "", ""},                                            // 27
        {"C:\\W", "NOEXT", 2, true, "C:\\W\\NOEXT/S", "NOEXT.PLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir + "\\" + c.name);
        std::string record;
        ASSERT_EQ(plotq::format_queue_record(c.dir, c.name, c.option, record), c.fits);
        // A refused name leaves no record worth checking.
        if (!c.fits) continue;
        ASSERT_EQ(record.size(), 32u);
        EXPECT_EQ(record, c.text + std::string(30 - c.text.size(), ' ') + "\r\n");
        // The line end is cut off first: the output name is worked out from the 30 characters,
        // without directory, padding or print tail.
        EXPECT_EQ(plotq::output_file_name(record.substr(0, 30)), c.output);
    }
}

TEST(QueueFileTest, ShortReadBackEndsLikeTheEnd) {
    testutil::TempDir tmp;
    // Drive C and the current directory are both the temporary one, so the bare name prnlist.dat
    // ends up there.
    dos::init_drives("C=" + tmp.path(), tmp.path());
    plotq::QueueFile f;
    ASSERT_TRUE(f.create("prnlist.dat"));
    std::string rec;
    ASSERT_TRUE(plotq::format_queue_record("C:", "A.DBF", 1, rec));
    ASSERT_TRUE(f.write(rec));
    // 20 of 32 bytes, as if the writing had broken off.
    ASSERT_TRUE(f.write(rec.substr(0, 20)));  // a torn last record
    std::string got;
    EXPECT_TRUE(f.read_next(got));
    EXPECT_EQ(got, rec);
    // A partial record is never handed out; the reader sees the end of the queue instead.
    EXPECT_FALSE(f.read_next(got));
    // Reading starts again at the first record, even after the end has been reached.
    f.rewind();
    EXPECT_TRUE(f.read_next(got));
    EXPECT_TRUE(f.close_and_remove());
    EXPECT_FALSE(testutil::file_exists(tmp / "PRNLIST.DAT"));
    EXPECT_FALSE(f.close_and_remove()) << "gone already";
}

// The run on a fake world: each program call is logged with prnlist.dat as it
// stands, and answered from a script.
class QueueRunTest : public ::testing::Test {
protected:
    testutil::TempDir tmp;
    std::string work;
    // How the coming calls of each program end, the first call's end in front. When a script has
    // run out, each further call gets a default ProgramEnd, which the run takes as done.
    std::deque<plotq::ProgramEnd> pageout, px;
    std::deque<std::uint64_t> free_space;  // empty: the query fails
    std::vector<std::string> calls;
    std::vector<int> waits;
    int keys_read = 0;
    // The memory stream sets these two; they are up to date only after a flush or a close.
    char* out_buf = nullptr;
    size_t out_len = 0;
    std::FILE* out = nullptr;

    void SetUp() override {
        work = tmp / "WORK";
        testutil::make_dirs(work);
        // Has to follow the making of the directory, which becomes the current one on drive C.
        dos::init_drives("C=" + tmp.path(), work);
        scr::reset_library();
        out = ::open_memstream(&out_buf, &out_len);
    }
    void TearDown() override {
        // The stream is closed before its buffer is freed, since closing still writes to it. The
        // buffer belongs to the test, so closing doesn't release it.
        std::fclose(out);
        std::free(out_buf);
    }

    // The callbacks hold a pointer to the fixture, so the returned world must not be used after
    // the test has ended.
    plotq::RunWorld world() {
        plotq::RunWorld w;
        w.run_program = [this](const char* path, const std::vector<std::string>& argv) {
            std::string line = std::string(path) + ":";
            for (const std::string& a : argv) line += "[" + a + "]";
            calls.push_back(line);
            // The name in argv[0] chooses the script; anything but PAGEOUT is answered as PX.
            std::deque<plotq::ProgramEnd>& q = argv[0] == "PAGEOUT" ? pageout : px;
            if (q.empty()) return plotq::ProgramEnd{};
            plotq::ProgramEnd e = q.front();
            q.pop_front();
            return e;
        };
        w.free_space = [this](std::uint64_t& bytes) {
            if (free_space.empty()) return false;
            bytes = free_space.front();
            // The last figure stays and answers all later queries, so a test that doesn't care
            // gives a single large one.
            if (free_space.size() > 1) free_space.pop_front();
            return true;
        };
        // The seconds are noted, not slept, so the tests take no longer for them.
        w.wait = [this](int s) { waits.push_back(s); };
        // Stands for the key after "Press <esc> to continue ..", which may be any; the count shows
        // how often it was asked for.
        w.read_key = [this] {
            ++keys_read;
            return 'x';
        };
        w.out = out;
        return w;
    }
    std::vector<plotq::QueuedFile> drawings(int n) {
        std::vector<plotq::QueuedFile> files;
        for (int i = 1; i <= n; ++i) files.push_back({"C:\\WORK", "D" + std::to_string(i) + ".DBF"});
        return files;
    }
    // The record expected for the i-th of drawings(). The default tail goes with the print option
    // that run() uses: "C:\WORK\D1.DBF/S" is 16 characters, plus 14 blanks and the line end makes
    // 32.
    static std::string rec(int i, const char* tail = "/S") {
        std::string t = "C:\\WORK\\D" + std::to_string(i) + ".DBF" + tail;
        return t + std::string(30 - t.size(), ' ') + "\r\n";
    }
    // Queues n drawings with print option 2 and runs them; the skip file's
    // bytes before the end deletes it.
    std::string run(int n, const std::string& keys = "") {
        // Starts the kit with these keys before anything can be shown; bottom_rows() reads the log
        // that begins here.
        kit::kit_test_start(keys);
        plotq::QueueRun q;
        EXPECT_TRUE(plotq::write_queue(q, drawings(n), plotq::PRINT_S));
        EXPECT_EQ(testutil::read_file(work + "/PRNLIST.DAT").size(), 32u * n);
        plotq::RunWorld w = world();
        plotq::run_queue(q, "c:\\QPT\\std.150", w);
        // Read between the run and its end, the only moment at which the skip file can be seen.
        // The test for a plain file matters because one test puts a directory in its place.
        std::string skip = regular(work + "/SKIPLIST.DAT") ? testutil::read_file(work + "/SKIPLIST.DAT") : "(none)";
        plotq::end_queue(q);
        EXPECT_FALSE(regular(work + "/SKIPLIST.DAT"));
        EXPECT_FALSE(testutil::file_exists(work + "/PRNLIST.DAT"));
        return skip;
    }
    static bool regular(const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    std::string output() {
        // Without the flush the buffer and its length may lag behind what the run has printed.
        std::fflush(out);
        return std::string(out_buf, out_len);
    }
    // One entry for each screen logged, the message's upper and lower rows joined by a bar. The
    // lower row is cut at 61 columns, which leaves out the prompt to its right. An empty list
    // means that no screen was shown at all.
    std::vector<std::string> bottom_rows() {
        std::vector<std::string> rows;
        for (const LogEntry& s : screens(parse_log(kit::kit_test_log())))
            rows.push_back(helptest::rtrim(s.rows[23]) + "|" + helptest::rtrim(s.rows[24].substr(0, 61)));
        return rows;
    }
    static std::string processing(int i, int n) {
        return "\nProcessing file " + std::to_string(i) + " of " + std::to_string(n) + "\n\n";
    }
    static plotq::ProgramEnd code(int c) { return {c, 0, 0}; }
    // A program that could not be started has the code -1 and the errno value in the last field;
    // the middle field is the signal that ended a program.
    static plotq::ProgramEnd not_started(int error) { return {-1, 0, error}; }
};

TEST_F(QueueRunTest, AllDoneDeletesOutputsAndQueue) {
    free_space = {1000000};
    testutil::write_file(work + "/PLTQ.DAT", "x");
    // The scripted PX and PAGEOUT make no files, so the outputs are planted to see them deleted.
    for (int i = 1; i <= 3; ++i) testutil::write_file(work + "/D" + std::to_string(i) + ".PLS", "plot");
    EXPECT_EQ(run(3), "(none)");
    EXPECT_EQ(output(), processing(1, 3) + processing(2, 3) + processing(3, 3));
    std::vector<std::string> want;
    for (int i = 1; i <= 3; ++i) {
        // The program's argument is the record without its line end, blanks kept.
        std::string t = rec(i).substr(0, 30);
        want.push_back("c:\\QPT\\PAGEOUT.exe:[PAGEOUT][" + t + "][c:\\QPT\\std.150]");
        want.push_back("c:\\QPT\\PX.exe:[PX][D" + std::to_string(i) + ".PLS][c:\\QPT\\std.150]");
    }
    EXPECT_EQ(calls, want);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(testutil::file_exists(work + "/D" + std::to_string(i) + ".PLS"));
    EXPECT_FALSE(testutil::file_exists(work + "/PLTQ.DAT"));
    EXPECT_TRUE(bottom_rows().empty()) << "nothing shown on the screen";
}

TEST_F(QueueRunTest, PageoutErrorsSkipAndStopSetsTheRestAside) {
    free_space = {1000000};
    // Drawing by drawing: 2 is a write error and 7 any other, both skipped after a key; 0 goes on
    // to PX; 10 stops at the fourth. The skip file therefore holds 1 and 2, then 4, 5 and 6, the
    // stopped one included.
    pageout = {code(2), code(7), code(0), code(10)};
    EXPECT_EQ(run(6), rec(1) + rec(2) + rec(4) + rec(5) + rec(6));
    EXPECT_EQ(output(), processing(1, 6) + "\nWrite error - Skipping to next file\n\nPress <esc> to continue .." +
                            processing(2, 6) +
                            "\nPAGEOUT error 7 - Skipping to next file\n\nPress <esc> to continue .." +
                            processing(3, 6) + processing(4, 6));
    EXPECT_EQ(keys_read, 2);
    EXPECT_EQ(calls.size(), 5u) << "PX only after the third";
    EXPECT_TRUE(bottom_rows().empty()) << "a stop with 10 shows nothing";
}

// The errno value chooses the message, and one without a text of its own, as EACCES here, stops
// the run silently. The rest is set aside in all four cases.
TEST_F(QueueRunTest, PageoutNotStarted) {
    struct Case {
        int error;
        std::vector<std::string> shown;
    } cases[] = {
        {ENOENT, {" Cannot execute PAGEOUT program| Program is missing"}},
        {ENOMEM, {" Cannot execute PAGEOUT program| Not enough memory"}},
        {E2BIG, {" Cannot execute PAGEOUT program| Not enough memory"}},
        {EACCES, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The first drawing goes through, so the failure at the second also shows that finished
        // work is not put in the skip file.
        pageout = {code(0), not_started(c.error)};
        free_space = {1000000};
        calls.clear();
        EXPECT_EQ(run(3, "Esc"), rec(2) + rec(3));
        EXPECT_EQ(bottom_rows(), c.shown);
        // PAGEOUT and PX for the first drawing, then the PAGEOUT that didn't start.
        EXPECT_EQ(calls.size(), 3u);
    }
}

// Only 255 and a failed start end the run, with both drawings set aside. A signal costs just the
// one drawing: the run goes on to the second, and so the skip file has rec(1) alone. In all three
// the output stays.
TEST_F(QueueRunTest, PxResults) {
    struct Case {
        const char* what;
        plotq::ProgramEnd end;
        std::string skip;
        bool output_kept;
        std::string text;
        std::vector<std::string> shown;
    } cases[] = {
        {"done", code(0), "(none)", false, "", {}},
        {"any other value counts as done", code(1), "(none)", false, "", {}},
        {"stop",
         code(255),
         rec(1) + rec(2),
         true,
         "",
         {" Cannot execute PX program| Not enough memory/missing program"}},
        {"not started",
         not_started(ENOENT),
         rec(1) + rec(2),
         true,
         "",
         {" Cannot execute PX program| Not enough memory/missing program"}},
        {"a signal", {128 + SIGKILL, SIGKILL, 0}, rec(1), true, "\nPX ended by signal 9 - Skipping to next file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the first drawing's PX is scripted; a second call gets the default end.
        px = {c.end};
        free_space = {1000000};
        calls.clear();
        // Each case writes over the text of the one before from the start. Bytes of a longer
        // earlier text may remain behind it, so only the expected beginning is compared below.
        std::rewind(out);
        testutil::write_file(work + "/D1.PLS", "plot");
        EXPECT_EQ(run(2, "Esc"), c.skip);
        EXPECT_EQ(testutil::file_exists(work + "/D1.PLS"), c.output_kept);
        EXPECT_EQ(bottom_rows(), c.shown);
        std::string o = output().substr(0, processing(1, 2).size() + c.text.size());
        EXPECT_EQ(o, processing(1, 2) + c.text);
        // Cases that keep the output leave it here; it is removed so the next case starts clean.
        std::remove((work + "/D1.PLS").c_str());
    }
}

TEST_F(QueueRunTest, FreeSpaceDecidesWhetherPxRuns) {
    // 299,999 bytes skip (2 seconds, output deleted); 300,000 and more than
    // 2^32 run PX; a failed query counts as no room.
    free_space = {299999, 300000, (std::uint64_t{1} << 32) + 5};
    testutil::write_file(work + "/D1.PLS", "plot");
    EXPECT_EQ(run(3), rec(1));
    EXPECT_EQ(waits, std::vector<int>{2});
    EXPECT_FALSE(testutil::file_exists(work + "/D1.PLS"));
    EXPECT_EQ(output(), processing(1, 3) + "\nNot enough disk space to run PX program\nSkipping to next file" +
                            processing(2, 3) + processing(3, 3));
    // PAGEOUT three times and PX twice: space is looked at only after PAGEOUT has run.
    EXPECT_EQ(calls.size(), 5u);

    // With no figures left the query itself fails, and PAGEOUT is the only call made.
    free_space.clear();
    calls.clear();
    EXPECT_EQ(run(1), rec(1));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(QueueRunTest, QueueWriting) {
    kit::kit_test_start("Esc");
    testutil::write_file(work + "/SKIPLIST.DAT", "old");
    testutil::write_file(work + "/PLTQ.DAT", "x");
    plotq::QueueRun q;
    // The first path has 24 + 1 + 12 = 37 characters, over the limit of 27; the second fits. One
    // name too long is told and left out, and the others are still queued.
    std::vector<plotq::QueuedFile> files = {{"C:\\WORK\\LONGER\\DIRECTORY", "12345678.DBF"}, {"C:\\WORK", "A.DBF"}};
    ASSERT_TRUE(plotq::write_queue(q, files, plotq::PRINT_PLAIN));
    EXPECT_EQ(q.written, 1);
    EXPECT_EQ(testutil::read_file(work + "/PRNLIST.DAT"), "C:\\WORK\\A.DBF                 \r\n");
    // A skip file from an earlier run is deleted when a new queue is written, so its names can't
    // mix with the new ones.
    EXPECT_FALSE(testutil::file_exists(work + "/SKIPLIST.DAT"));
    EXPECT_EQ(bottom_rows(),
              std::vector<std::string>{
                  " C:\\WORK\\LONGER\\DIRECTORY\\12345678.DBF| File name too long - 27 character limit"});
    // No run follows, so the queue file is closed and removed here directly.
    q.queue.close_and_remove();

    // Nothing fits: the empty queue is deleted, pltq.dat left alone.
    kit::kit_test_start("Esc");
    plotq::QueueRun none;
    EXPECT_FALSE(plotq::write_queue(none, {files[0]}, plotq::PRINT_PLAIN));
    EXPECT_FALSE(testutil::file_exists(work + "/PRNLIST.DAT"));
    EXPECT_TRUE(testutil::file_exists(work + "/PLTQ.DAT"));
    // An empty list behaves like one in which nothing fits: false, and no file left.
    EXPECT_FALSE(plotq::write_queue(none, {}, plotq::PRINT_PLAIN));
    EXPECT_FALSE(testutil::file_exists(work + "/PRNLIST.DAT"));
}

TEST_F(QueueRunTest, FilesThatCannotBeMade) {
    // A directory in the queue file's place: told, nothing to run.
    testutil::make_dirs(work + "/PRNLIST.DAT");
    kit::kit_test_start("Esc");
    plotq::QueueRun q;
    // False tells the caller that there is nothing to run, so run_queue must not follow.
    EXPECT_FALSE(plotq::write_queue(q, drawings(2), plotq::PRINT_S));
    EXPECT_EQ(bottom_rows(), std::vector<std::string>{"| Cannot write prnlist.dat"});
    ::rmdir((work + "/PRNLIST.DAT").c_str());

    // A write that fails half way (the file size limit): told, the file removed.
    kit::kit_test_start("Esc");
    struct rlimit old_limit {};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit small = old_limit;
    // The first record of 32 bytes fits under 40, the second would reach 64, so the write fails
    // with one record already on the disk.
    small.rlim_cur = 40;
    // Going over the limit raises this signal, which would end the test process by default.
    // Ignored, it lets the write return an error instead.
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    plotq::QueueRun torn;
    // The result is kept and checked only after the limit and the handler are restored, so that a
    // failure report can itself be written.
    bool ran = plotq::write_queue(torn, drawings(3), plotq::PRINT_S);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ran);
    EXPECT_EQ(bottom_rows(), std::vector<std::string>{"| Cannot write prnlist.dat"});
    EXPECT_FALSE(testutil::file_exists(work + "/PRNLIST.DAT"));

    // The skip file: told once, the run goes on to the end.
    testutil::make_dirs(work + "/SKIPLIST.DAT");
    // Two drawings are to be skipped and one plotted, so the skip file is wanted twice while the
    // message may come only once.
    pageout = {code(7), code(7), code(0)};
    free_space = {1000000};
    // "(none)" because what stands there is a directory, not a plain file; it also survives
    // end_queue.
    EXPECT_EQ(run(3, "Esc"), "(none)");
    EXPECT_EQ(bottom_rows(), std::vector<std::string>{"| Cannot write skiplist.dat"});
    // PAGEOUT for all three and PX for the last: not being able to note the skipped drawings
    // doesn't stop the run.
    EXPECT_EQ(calls.size(), 4u);
}

}  // namespace
