/*
 * Checks dos::BinaryFile against real files in a temporary directory. The tests take files through
 * creation, reads and writes at explicit offsets, closing and moving, and look at the return value
 * and often errno when a call is refused. One test lowers the process's file size limit and
 * ignores a signal for a moment, so it puts both back before it checks its results.
 */
#include "dos/binfile.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/testutil.h"

namespace {

using testutil::TempDir;

TEST(BinaryFile, WritesReadsAndAppendsAtOffsets) {
    TempDir tmp;
    dos::BinaryFile f = dos::BinaryFile::create(tmp / "W.DAT");
    ASSERT_TRUE(f.is_open());
    EXPECT_EQ(f.size(), 0);
    ASSERT_TRUE(f.write_at(2, "ab", 2));  // a hole of zero bytes before it
    // append returns the offset where its bytes landed: the write of two bytes at 2 left the file
    // 4 long, so "cd" fills 4 and 5 and the size becomes 6.
    EXPECT_EQ(f.append("cd", 2), 4);
    ASSERT_TRUE(f.write_at(0, "X", 1));
    EXPECT_EQ(f.size(), 6);
    char buf[8] = {};
    EXPECT_EQ(f.read_at(0, buf, sizeof buf), 6);  // short only at the end
    // The explicit length keeps the zero byte at offset 1, the half of the hole that "X" did not
    // cover; without it the string would end there.
    EXPECT_EQ(std::string(buf, 6), std::string("X\0abcd", 6));
    EXPECT_EQ(f.read_at(6, buf, 4), 0);
    ASSERT_TRUE(f.close());
    EXPECT_EQ(testutil::read_file(tmp / "W.DAT"), std::string("X\0abcd", 6));

    // Creating again empties the file.
    f = dos::BinaryFile::create(tmp / "W.DAT");
    EXPECT_EQ(f.size(), 0);
}

TEST(BinaryFile, FailuresKeepErrno) {
    TempDir tmp;
    testutil::write_file(tmp / "R.DAT", "data");
    dos::BinaryFile r = dos::BinaryFile::open_read(tmp / "R.DAT");
    ASSERT_TRUE(r.is_open());
    errno = 0;
    EXPECT_FALSE(r.write_at(0, "x", 1));
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(r.append("x", 1), -1);
    EXPECT_EQ(r.read_at(-1, nullptr, 1), -1);
    EXPECT_EQ(errno, EINVAL);

    ASSERT_EQ(::symlink((tmp / "R.DAT").c_str(), (tmp / "L.DAT").c_str()), 0);
    EXPECT_TRUE(dos::BinaryFile::open_read(tmp / "L.DAT").is_open());
    errno = 0;
    // With true as second argument a symbolic link is refused with ELOOP instead of followed.
    EXPECT_FALSE(dos::BinaryFile::open_read(tmp / "L.DAT", true).is_open());
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(dos::BinaryFile::create(tmp / "none/X.DAT").is_open());
    EXPECT_EQ(errno, ENOENT);

    dos::BinaryFile closed;
    EXPECT_EQ(closed.size(), -1);
    EXPECT_FALSE(closed.close());
    EXPECT_EQ(errno, EBADF);
}

// A write the host takes only in part (here: up to the file size limit)
// reports failure, after writing what it could.
TEST(BinaryFile, PartialWriteFails) {
    TempDir tmp;
    dos::BinaryFile f = dos::BinaryFile::create(tmp / "F.DAT");
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 10;
    // The default action of SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG
    // after 10 of the 16 bytes.
    auto* old = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string text(16, 'z');
    errno = 0;
    bool ok = f.write_at(0, text.data(), text.size());
    // Taken at once, because the calls that restore the limit and the signal may change errno.
    int err = errno;
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, EFBIG);
    EXPECT_EQ(f.size(), 10);
}

// Moving hands the descriptor on: it is closed once, by its last owner.
TEST(BinaryFile, MoveHandsTheDescriptorOn) {
    TempDir tmp;
    dos::BinaryFile a = dos::BinaryFile::create(tmp / "M.DAT");
    int fd = a.descriptor();
    dos::BinaryFile b = std::move(a);
    EXPECT_FALSE(a.is_open());
    EXPECT_EQ(b.descriptor(), fd);
    { dos::BinaryFile c = std::move(b); }
    // F_GETFD fails on a closed descriptor, so -1 shows that the end of c's scope closed it.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

TEST(BinaryFile, OpenOwnTakesOnlyARegularFile) {
    TempDir tmp;
    testutil::write_file(tmp / "OWN", "abc");
    dos::BinaryFile rw = dos::BinaryFile::open_own(tmp / "OWN", true);
    ASSERT_TRUE(rw);
    ASSERT_TRUE(rw.write_at(1, "X", 1));
    char buf[4] = {};
    EXPECT_EQ(dos::BinaryFile::open_own(tmp / "OWN", false).read_at(0, buf, 3), 3);
    EXPECT_EQ(std::string(buf), "aXc");
    ASSERT_EQ(::symlink((tmp / "OWN").c_str(), (tmp / "LINK").c_str()), 0);
    // A plain blocking open of a FIFO for reading waits for a writer, so a wrong open_own could
    // hang here.
    ASSERT_EQ(::mkfifo((tmp / "FIFO").c_str(), 0600), 0);
    testutil::make_dirs(tmp / "DIR");
    for (const char* name : {"LINK", "FIFO", "DIR", "NONE"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(dos::BinaryFile::open_own(tmp / name, false));
        EXPECT_FALSE(dos::BinaryFile::open_own(tmp / name, true));
    }
}

}  // namespace
