/*
 * Checks that opening a DOS name for creating or appending works on regular and missing files and
 * refuses anything else in that place. The fixture makes an empty temporary directory drive D,
 * where names starting with a bare backslash are looked up.
 */
#include "dos/nofollow.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/drives.h"
#include "dos/files.h"
#include "tests/support/testutil.h"

namespace {

using testutil::TempDir;

class NoFollow : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        saved_ = ::getcwd(buf, sizeof buf);
        testutil::make_dirs(tmp / "p");
        dos::init_drives("C=" + tmp / "c" + ";D=" + tmp / "p", tmp / "p");
    }
    void TearDown() override { (void)::chdir(saved_.c_str()); }
    TempDir tmp;
    std::string saved_;
};

TEST_F(NoFollow, CreatesAnewOrEmptiesTheExistingFile) {
    std::string host;
    dos::BinaryFile file = dos::create_no_follow("\\list.dat", host);
    ASSERT_TRUE(file.is_open());
    // The call hands back the host path it opened, with the new file's name in upper case.
    EXPECT_EQ(host, tmp / "p/LIST.DAT");
    ASSERT_TRUE(file.write_at(0, "x", 1));
    ASSERT_TRUE(file.close());
    testutil::write_file(tmp / "p/LIST.DAT", "old content");
    file = dos::create_no_follow("D:\\LIST.DAT", host);
    ASSERT_TRUE(file.is_open());
    ASSERT_TRUE(file.close());
    EXPECT_EQ(testutil::read_file(tmp / "p/LIST.DAT"), "");
}

// Appending keeps what a regular file holds and creates a missing one.
TEST_F(NoFollow, AppendsToTheFileOrCreatesIt) {
    // The first round finds no file and creates it, the second must add behind M0000; text mode
    // turns each LF into CR LF.
    for (int round = 0; round < 2; ++round) {
        std::FILE* f = dos::fappend_no_follow("\\MSTR.LST", "at");
        ASSERT_NE(f, nullptr);
        ASSERT_GE(std::fputs(round == 0 ? "M0000\n" : "M0001\n", f), 0);
        ASSERT_EQ(std::fclose(f), 0);
    }
    EXPECT_EQ(testutil::read_file(tmp / "p/MSTR.LST"), "M0000\r\nM0001\r\n");
}

// A link, a FIFO or a directory in the file's place is refused, without
// blocking and without touching what a link points at.
TEST_F(NoFollow, RefusesWhatIsNoRegularFile) {
    testutil::write_file(tmp / "victim", "keep");
    // The link is in lower case but asked for as LIST.DAT, so it must be found and refused, not
    // passed by with a new file beside it.
    ASSERT_EQ(::symlink((tmp / "victim").c_str(), (tmp / "p/list.dat").c_str()), 0);
    ASSERT_EQ(::symlink((tmp / "nowhere").c_str(), (tmp / "p/DANGLE.DAT").c_str()), 0);
    // No process reads this FIFO, so a plain blocking open for writing would hang the test.
    ASSERT_EQ(::mkfifo((tmp / "p/PIPE.DAT").c_str(), 0644), 0);
    testutil::make_dirs(tmp / "p/DIR.DAT");
    for (const char* name : {"\\LIST.DAT", "\\dangle.dat", "\\PIPE.DAT", "\\DIR.DAT"}) {
        std::string host;
        // Cleared before each call, so that a nonzero value afterwards was set during that call
        // and not left from an earlier one.
        errno = 0;
        EXPECT_FALSE(dos::create_no_follow(name, host).is_open()) << name;
        EXPECT_NE(errno, 0) << name;
        errno = 0;
        EXPECT_FALSE(dos::append_no_follow(name, host).is_open()) << name;
        EXPECT_NE(errno, 0) << name;
        EXPECT_EQ(dos::fappend_no_follow(name, "at"), nullptr) << name;
    }
    EXPECT_EQ(testutil::read_file(tmp / "victim"), "keep");
    // Creating through the dangling link would have made its target.
    EXPECT_FALSE(testutil::file_exists(tmp / "nowhere"));
}

}  // namespace
