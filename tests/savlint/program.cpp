// The checker run as a program on fixture files in a temporary directory.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/savlint/swap.h"
#include "tests/support/testutil.h"
#include "tests/support/tmux.h"

namespace {

using testutil::crlf;
using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

const std::string kSavlint = std::string(QPT_BIN_DIR) + "/savlint";

class Program : public ::testing::Test {
protected:
    testutil::RunResult savlint(std::vector<std::string> args, testutil::RunOptions options = {}) {
        args.insert(args.begin(), kSavlint);
        if (options.cwd.empty()) options.cwd = tmp.path();
        options.unset.push_back("QPT_DRIVES");
        return testutil::run(args, options);
    }
    // Checks the file and returns SLV_ERRS as stored; its display must be the same text with LF.
    std::string check(const std::string& slv_bytes) {
        write_file(tmp / "t.slv", slv_bytes);
        auto r = savlint({"t"});
        EXPECT_EQ(r.exit_code, 0);
        std::string errs = read_file(tmp / "SLV_ERRS");
        std::string lf = errs;
        for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
        EXPECT_EQ(r.out, lf);
        return errs;
    }
    TempDir tmp;
};

TEST_F(Program, UsageAndHelp) {
    auto r = savlint({});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "\nSyntax: savlint filename[.slv]\n        savlint ? for help\n");
    r = savlint({"?anything", "more"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out,
              "\nSAVLINT (C) Vandrel 1992\n"
              "\nSyntax: savlint [d:][path]filename[.slv]\n\n"
              "This program checks the validity of a global save/load/verify\n"
              "file.  A maximum of 100 errors are written to a file named\n"
              "SLV_ERRS in the current directory.  If the program is invoked\n"
              "from the DOS command line, the errors will also be displayed\n"
              "on the screen.\n\n");
    // The menu's road needs a screen; without one it ends before it makes
    // anything.
    r = savlint({"#"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("No terminal for the screen"), std::string::npos) << r.err;
    EXPECT_FALSE(testutil::file_exists(tmp / "SLV_ERRS"));
    EXPECT_FALSE(testutil::file_exists(tmp / "STRINGS.KVT"));
}

TEST_F(Program, SummaryLines) {
    EXPECT_EQ(check(""), crlf("No errors were detected\n"));
    EXPECT_EQ(check("* comment\n\n   \n"), crlf("No errors were detected\n"));
    EXPECT_EQ(check("D,1;\nX,1;\nD,2;\n"), crlf("Line 2 contains errors\n\n1 error found\n"));
    EXPECT_EQ(check("X,1;\nD,1;\nL,1,2,\n3,cfg,ZQT09,pump;\n"),
              crlf("Line 1 contains errors\nLine 4 contains errors\n\n2 errors found\n"));
}

TEST_F(Program, StopsAtOneHundredFaultyRecords) {
    std::string input;
    for (int i = 0; i < 120; ++i) input += "X,1;\n";
    std::string expected;
    for (int i = 1; i <= 100; ++i) expected += "Line " + std::to_string(i) + " contains errors\n";
    EXPECT_EQ(check(input), crlf(expected + "Check aborted: Too many errors found\n"));
    input.assign(99, '\n');
    input += "X,1;\nD,1;\n";
    EXPECT_EQ(check(input), crlf("Line 100 contains errors\n\n1 error found\n"));
}

TEST_F(Program, ReadingEdgeCases) {
    std::string l100 = "L,1,2,3,cfg,ZQT01," + std::string(81, 'p') + ";";
    std::string l80 = "L,1,2,3,cfg,ZQT01,pump;" + std::string(70, ' ') + "trailing";
    EXPECT_EQ(check(crlf("* CR LF input\nL,1,2,\n  3,cfg,\n  ZQT01,\"pu\"\n  \"mp\";\n" + l100 + "\n" + l80 +
                         "\nV,1,2,3,\"a,b\",ZQT01,\"x;y\";\nV,1,2,3,,ZQT01,\"x\\;y\";\nD,7200")),
              crlf("Line 6 contains errors\nLine 8 contains errors\n\n2 errors found\n"));
    // A line count past 32767 is reported as it is.
    std::string many;
    for (int i = 0; i < 40000; ++i) many += "D,1;\n";
    EXPECT_EQ(check(many + "D,x;\n"), crlf("Line 40001 contains errors\n\n1 error found\n"));
}

TEST_F(Program, FileNames) {
    write_file(tmp / "plant", "X,1;\n");
    write_file(tmp / "plant.slv", "D,1;\n");
    write_file(tmp / "plant.old", "X,1;\nX,2;\n");
    write_file(tmp / "sub/dir.x/plant.slv", "D,1;\nX,1;\n");
    write_file(tmp / "d/dir.x/plant.slv", "X,1;\nX,1;\nX,1;\n");
    struct Case {
        std::string arg;
        std::string errs;
    } cases[] = {
        {"plant", "No errors were detected\n"},
        {"plant.old", "Line 1 contains errors\nLine 2 contains errors\n\n2 errors found\n"},
        {"sub/dir.x/plant", "Line 2 contains errors\n\n1 error found\n"},
        {"SUB\\DIR.X\\PLANT", "Line 2 contains errors\n\n1 error found\n"},
        {tmp / "sub/dir.x/plant", "Line 2 contains errors\n\n1 error found\n"},
        {"d:\\dir.x\\plant",
         "Line 1 contains errors\nLine 2 contains errors\nLine 3 contains errors\n\n3 errors found\n"},
        {"missing", "Couldn't find that SLV file\n"},
        {"d:missing", "Couldn't find that SLV file\n"},
    };
    for (const auto& c : cases) {
        testutil::RunOptions o;
        o.env["QPT_DRIVES"] = "D=" + tmp / "d";
        std::vector<std::string> args{kSavlint, c.arg};
        o.cwd = tmp.path();
        auto r = testutil::run(args, o);
        EXPECT_EQ(r.exit_code, 0) << c.arg;
        EXPECT_EQ(read_file(tmp / "SLV_ERRS"), crlf(c.errs)) << c.arg;
        EXPECT_EQ(r.out, c.errs) << c.arg;
    }
}

TEST_F(Program, ErrorFile) {
    // An old file is emptied, and one of another case is reused, not duplicated.
    write_file(tmp / "slv_errs", std::string(5000, 'x'));
    write_file(tmp / "t.slv", "D,1;\n");
    auto r = savlint({"t"});
    EXPECT_EQ(read_file(tmp / "slv_errs"), crlf("No errors were detected\n"));
    EXPECT_FALSE(testutil::file_exists(tmp / "SLV_ERRS"));
    // One that cannot be created: nothing is checked or shown, and the
    // failure is reported as one.
    ::remove((tmp / "slv_errs").c_str());
    testutil::make_dirs(tmp / "SLV_ERRS");
    r = savlint({"t"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Cannot create SLV_ERRS: Is a directory\n"), std::string::npos) << r.err;
    ::rmdir((tmp / "SLV_ERRS").c_str());
    // A directory its owner may not write in, run as an ordinary user (the
    // superuser writes anywhere) who owns it.
    std::vector<std::string> argv;
    if (!testutil::ordinary_user_argv(argv)) GTEST_SKIP() << "no setpriv to run as an ordinary user";
    argv.insert(argv.end(), {kSavlint, "t"});
    testutil::RunOptions options;
    options.cwd = tmp.path();
    options.unset.push_back("QPT_DRIVES");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(tmp.path().c_str(), testutil::kOrdinaryUser, testutil::kOrdinaryUser), 0);
    }
    ::chmod(tmp.path().c_str(), 0555);
    r = testutil::run(argv, options);
    ::chmod(tmp.path().c_str(), 0755);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Cannot create SLV_ERRS: Permission denied\n"), std::string::npos) << r.err;
    // The same user writes it once the directory lets it.
    r = testutil::run(argv, options);
    if (root) ::chown(tmp.path().c_str(), 0, 0);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(tmp / "SLV_ERRS"), crlf("No errors were detected\n"));
    struct stat made {};
    ASSERT_EQ(::stat((tmp / "SLV_ERRS").c_str(), &made), 0);
    EXPECT_EQ(made.st_uid, root ? static_cast<uid_t>(testutil::kOrdinaryUser) : ::geteuid());
}

// The list shown is the one written, whatever stands under its name by then.
TEST_F(Program, ShowsTheListWrittenNotWhatTheNameNowNames) {
    write_file(tmp / "t.slv", swaptest::slow_slv());
    swaptest::SwapOnCreate swap(tmp.path(), "SLV_ERRS", "SWAPPED\n");
    auto r = savlint({"t"});
    ASSERT_TRUE(swap.join());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Line 6291457 contains errors\n\n1 error found\n");
}

// SLV_ERRS is made anew under a fixed name in a shared directory: a link,
// FIFO or device planted in its place is never followed, waited on or
// written without end, and nothing is checked or shown.
TEST_F(Program, ErrorFileInAPlantedPlaceIsRefused) {
    write_file(tmp / "t.slv", "X,1;\n");
    write_file(tmp / "victim", "keep me");
    struct Case {
        const char* target;
        bool fifo;
    } cases[] = {{"victim", false}, {"/dev/zero", false}, {"/dev/null", false}, {nullptr, true}};
    for (const auto& c : cases) {
        ::remove((tmp / "SLV_ERRS").c_str());
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((tmp / "SLV_ERRS").c_str(), 0600), 0);
        } else {
            std::string to = c.target[0] == '/' ? c.target : tmp / c.target;
            ASSERT_EQ(::symlink(to.c_str(), (tmp / "SLV_ERRS").c_str()), 0);
        }
        testutil::RunOptions options;
        options.timeout_seconds = 20;
        auto r = savlint({"t"}, options);
        EXPECT_NE(r.exit_code, -1) << (c.target ? c.target : "fifo");  // it ended by itself
        EXPECT_EQ(r.out, "") << (c.target ? c.target : "fifo");
        EXPECT_EQ(read_file(tmp / "victim"), "keep me");
    }
}

TEST_F(Program, ErrorFileThatCannotBeWrittenWholeIsAFailure) {
    // 60 faulty records need about 1.5 KB of SLV_ERRS; the file size limit
    // stops it at 1 KB (the signal ignored, so the write fails instead).
    std::string slv;
    for (int i = 0; i < 60; ++i) slv += "X,1;\n";
    write_file(tmp / "t.slv", slv);
    testutil::RunOptions options;
    options.cwd = tmp.path();
    options.unset.push_back("QPT_DRIVES");
    auto r = testutil::run({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" t", kSavlint}, options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("\nError writing SLV_ERRS: the list of faulty records is incomplete\n"), std::string::npos);
    EXPECT_LE(read_file(tmp / "SLV_ERRS").size(), 1024u);
}

TEST_F(Program, BannerOnStandardErrorWithoutPause) {
    write_file(tmp / "t.slv", "D,1;\n");
    for (bool piped : {false, true}) {
        testutil::RunOptions o;
        if (piped) o.input = "k";
        auto start = std::chrono::steady_clock::now();
        auto r = savlint({"t"}, o);
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 1.5);
        EXPECT_EQ(r.out, "No errors were detected\n");
        ASSERT_GT(r.err.size(), 56u);
        // The stamp follows in the 24-character form Www Mmm dd hh:mm:ss yyyy.
        EXPECT_EQ(r.err.substr(0, 56), " SAVLINT  -- Version 1.0.074" + std::string(28, ' '));
        EXPECT_EQ(r.err.substr(56 + 24, 2), "\n\n");
        EXPECT_EQ(r.err[56 + 13], ':');
        EXPECT_NE(r.err.find("\n\n       Copyright (C) Vandrel"), std::string::npos);
    }
}

TEST_F(Program, ShippedExample) {
    std::string example = read_file(std::string(QPT_SOURCE_DIR) + "/examples/plant.slv");
    EXPECT_EQ(check(example), crlf("Line 15 contains errors\nLine 20 contains errors\nLine 25 contains errors\n"
                                   "Line 26 contains errors\nLine 27 contains errors\n\n5 errors found\n"));
}

// Generated files with every kind of record and fault, each line end and
// each way a file can end (Ctrl-Z with text after it, a trailing comma, a
// last record without a line end), against the error files recorded from an
// earlier build of the checker.
TEST_F(Program, MixedFilesGiveTheRecordedErrorFiles) {
    const std::string data = std::string(QPT_SOURCE_DIR) + "/tests/savlint/data/";
    for (const char* name : {"mixed", "crlf", "lf", "noeol"}) {
        std::string expected = read_file(data + name + ".err");
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_TRUE(check(read_file(data + name + ".slv")) == expected) << name;
    }
}

}  // namespace

namespace {

// Ctrl-C or SIGTERM during the banner's pause on a terminal: the terminal's
// echo and line mode come back, and the signal ends the program as it would.
TEST(BannerOnATerminal, SignalDuringThePauseGivesTheModesBack) {
    if (testutil::Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        TempDir t;
        write_file(t / "plant.slv", read_file(std::string(QPT_SOURCE_DIR) + "/examples/plant.slv"));
        testutil::Tmux tm(t / "tmux.sock");
        auto started = tm.start("demo", 80, 25, t.path(),
                                // The shell catches SIGINT (so it carries on after),
                                // and savlint starts with the default handling.
                                {"/bin/sh", "-c",
                                 "trap true INT; stty -g > before; sh -c 'echo $$ > pid; exec \"$0\" plant' \"$0\"; "
                                 "echo $? > rc; stty -g > after; sleep 30",
                                 kSavlint});
        ASSERT_EQ(started.exit_code, 0) << started.err;
        std::string seen;
        ASSERT_TRUE(tm.wait_for("All rights reserved.", seen)) << seen;
        ASSERT_TRUE(testutil::wait_for_file_text(t / "pid", "\n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well inside the 2 s pause
        if (sig == SIGINT)
            tm.keys({"C-c"});
        else
            ::kill(std::stoi(read_file(t / "pid")), sig);
        ASSERT_TRUE(testutil::wait_for_file_text(t / "after", "\n")) << tm.pane();
        EXPECT_EQ(read_file(t / "after"), read_file(t / "before"));
        EXPECT_EQ(read_file(t / "rc"), std::to_string(128 + sig) + "\n");
        EXPECT_FALSE(testutil::file_exists(t / "SLV_ERRS")) << "the check never ran";
    }
}

}  // namespace

namespace {

// Every program refuses a wrong QPT_DRIVES before doing anything.
TEST(WrongDrives, ProgramsSayWhichEntryAndExit1) {
    TempDir t;
    write_file(t / "plant.slv", read_file(std::string(QPT_SOURCE_DIR) + "/examples/plant.slv"));
    struct Case {
        std::string program, spec, message;
    } cases[] = {
        {"savlint", "C", "QPT_DRIVES: \"C\": no '='"},
        {"savlint", "D=" + t.path() + ";E=relative",
         "QPT_DRIVES: \"E=relative\": the directory must be an absolute path"},
        {"qlxxref", "%=/tmp", "QPT_DRIVES: \"%=/tmp\": the drive must be one letter A to Z"},
        {"qlxxref", "D=" + t / "none", "QPT_DRIVES: \"D=" + t / "none" + "\": no such directory"},
    };
    for (const auto& c : cases) {
        testutil::RunOptions o;
        o.cwd = t.path();
        o.env["QPT_DRIVES"] = c.spec;
        o.input = "3\n1\nY\n";
        o.stdin_null = false;
        auto r = testutil::run({std::string(QPT_BIN_DIR) + "/" + c.program, "plant"}, o);
        EXPECT_EQ(r.exit_code, 1) << c.program << ' ' << c.spec;
        EXPECT_EQ(r.err.find(c.message), 0u) << r.err;
        EXPECT_FALSE(testutil::file_exists(t / "SLV_ERRS"));
    }
}

}  // namespace
