/*
 * Checks two ways of putting new content in a file: rewriting one that must already exist, and
 * replacing or creating one by name. A rewrite goes through a symbolic link to its target, whereas
 * a replacement takes the place of the link itself. Content comes either from a callback that
 * fills a stream and returns success, or as whole bytes. After the calls the tests compare
 * content, permission bits and the directory listing, so a lost mode or a leftover temporary file
 * shows up. Tests using DOS names must call init_drives first, so that C: leads into the temporary
 * directory.
 */
#include "dos/rewrite.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/drives.h"
#include "tests/support/testutil.h"

namespace {

using testutil::TempDir;

// Sorted because directory iteration has no fixed order. Comparing the full list of names is what
// exposes a forgotten temporary file.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Rewrite, ReplacesTheContentKeepingPermissionsAndLinks) {
    TempDir tmp;
    // The slash binds tighter than the plus, so this passes "C=" followed by the full path of the
    // c directory.
    dos::init_drives("C=" + tmp / "c", tmp.path());
    testutil::write_file(tmp / "c/DATA/TARGET.DBF", "old content");
    ::chmod((tmp / "c/DATA/TARGET.DBF").c_str(), 0604);
    ASSERT_EQ(::symlink((tmp / "c/DATA/TARGET.DBF").c_str(), (tmp / "c/LINK.DBF").c_str()), 0);

    // The lower-case DOS name has to find LINK.DBF on the host, and the new content has to land in
    // the linked file.
    ASSERT_EQ(dos::rewrite_file("c:\\link.dbf", [](std::FILE* out) { return std::fputs("new", out) >= 0; }), 0);
    EXPECT_EQ(testutil::read_file(tmp / "c/DATA/TARGET.DBF"), "new");
    struct stat st;
    // lstat describes the link itself and stat the file behind it; both are needed to show that
    // the link survived and the target kept its mode.
    ASSERT_EQ(::lstat((tmp / "c/LINK.DBF").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat((tmp / "c/DATA/TARGET.DBF").c_str(), &st), 0);
    // The mask drops the file type bits. 0604 is an unlikely result of a default creation mode, so
    // finding it means the mode was carried over.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(entries(tmp / "c/DATA"), std::vector<std::string>{"TARGET.DBF"});
}

TEST(Rewrite, WholeBytesReplaceTheTargetKeepingPermissionsAndLinks) {
    TempDir tmp;
    testutil::write_file(tmp / "DATA/TARGET.DBF", "old content, longer than the new");
    ::chmod((tmp / "DATA/TARGET.DBF").c_str(), 0604);
    ASSERT_EQ(::symlink((tmp / "DATA/TARGET.DBF").c_str(), (tmp / "LINK.DBF").c_str()), 0);

    // The length 9 counts three letters, the NUL and five letters. The old content is longer, so a
    // tail left from it would be seen in the comparison.
    ASSERT_EQ(dos::rewrite_host_bytes(tmp / "LINK.DBF", std::string_view("new\0bytes", 9)), 0);
    EXPECT_EQ(testutil::read_file(tmp / "DATA/TARGET.DBF"), std::string("new\0bytes", 9));
    struct stat st;
    ASSERT_EQ(::lstat((tmp / "LINK.DBF").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat((tmp / "DATA/TARGET.DBF").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(entries(tmp / "DATA"), std::vector<std::string>{"TARGET.DBF"});

    // Neither a missing file nor a directory is made or replaced.
    EXPECT_EQ(dos::rewrite_host_bytes(tmp / "DATA/MISSING.DBF", "x"), -1);
    testutil::make_dirs(tmp / "DATA/SUB.DBF");
    EXPECT_EQ(dos::rewrite_host_bytes(tmp / "DATA/SUB.DBF", "x"), -1);
    EXPECT_EQ(entries(tmp / "DATA"), (std::vector<std::string>{"SUB.DBF", "TARGET.DBF"}));
}

TEST(Rewrite, WholeBytesKeepEveryModeIncludingTheTemporaryFilesOwn) {
    TempDir tmp;
    // 0400 gives even the owner no write permission, yet the rewrite is expected to succeed and
    // keep it. The file name carries the mode in decimal: 0600 gives MODE384.DBF.
    for (mode_t mode : {0600u, 0400u, 0644u, 0700u}) {
        std::string file = tmp / ("MODE" + std::to_string(mode) + ".DBF");
        testutil::write_file(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_EQ(dos::rewrite_host_bytes(file, "new"), 0);
        struct stat st;
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(testutil::read_file(file), "new");
    }
}

TEST(Rewrite, AFailureLeavesTheOldFileAndNoTemporary) {
    TempDir tmp;
    dos::init_drives("C=" + tmp / "c", tmp.path());
    testutil::write_file(tmp / "c/OLD.DBF", "old content");
    // The callback writes something before it reports failure, so output that is already partly
    // written must be thrown away.
    int rc = dos::rewrite_file("C:\\OLD.DBF", [](std::FILE* out) {
        std::fputs("half", out);
        return false;
    });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(testutil::read_file(tmp / "c/OLD.DBF"), "old content");
    EXPECT_EQ(entries(tmp / "c"), std::vector<std::string>{"OLD.DBF"});
    // The callback would succeed here, so the -1 comes from the missing file, which must not be
    // created.
    EXPECT_EQ(dos::rewrite_file("C:\\MISSING.DBF", [](std::FILE*) { return true; }), -1);
    EXPECT_EQ(entries(tmp / "c"), std::vector<std::string>{"OLD.DBF"});
}

// A file made anew whole: a link in its place is replaced (its target kept),
// anything else but a regular file is refused before a byte is written.
TEST(Replace, LinksAreReplacedOtherObjectsRefused) {
    TempDir tmp;
    dos::init_drives("C=" + tmp / "c", tmp.path());
    testutil::make_dirs(tmp / "c");
    testutil::write_file(tmp / "outside", "outside");
    ASSERT_EQ(::symlink((tmp / "outside").c_str(), (tmp / "c/LINK.LST").c_str()), 0);
    // Opening a FIFO for writing normally waits for a reader, so the refusal has to come without
    // such a wait or the test would hang.
    ASSERT_EQ(::mkfifo((tmp / "c/FIFO.LST").c_str(), 0600), 0);
    testutil::make_dirs(tmp / "c/DIR.LST");
    testutil::write_file(tmp / "c/OLD.LST", "old");
    ::chmod((tmp / "c/OLD.LST").c_str(), 0640);
    auto fill = [](std::FILE* out) { return std::fputs("new", out) >= 0; };
    struct Case {
        const char* name;
        int rc;
        dos::ReplaceStep step;
    } cases[] = {{"C:\\LINK.LST", 0, dos::ReplaceStep::none},
                 {"C:\\OLD.LST", 0, dos::ReplaceStep::none},
                 {"C:\\NEW.LST", 0, dos::ReplaceStep::none},
                 {"C:\\FIFO.LST", -1, dos::ReplaceStep::open},
                 {"C:\\DIR.LST", -1, dos::ReplaceStep::open}};
    for (const Case& c : cases) {
        // Preset to a value that no case in the table expects, so a call that leaves the step
        // untouched fails the comparison.
        dos::ReplaceStep step = dos::ReplaceStep::write;
        EXPECT_EQ(dos::replace_file(c.name, fill, &step), c.rc) << c.name;
        EXPECT_EQ(step, c.step) << c.name;
    }
    EXPECT_EQ(testutil::read_file(tmp / "outside"), "outside");
    struct stat st;
    ASSERT_EQ(::lstat((tmp / "c/LINK.LST").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(testutil::read_file(tmp / "c/LINK.LST"), "new");
    ASSERT_EQ(::stat((tmp / "c/OLD.LST").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(testutil::read_file(tmp / "c/NEW.LST"), "new");
    EXPECT_EQ(entries(tmp / "c"), (std::vector<std::string>{"DIR.LST", "FIFO.LST", "LINK.LST", "NEW.LST", "OLD.LST"}));

    // A fill that fails is a write failure; the old file stays.
    EXPECT_EQ(dos::replace_file(
                  "C:\\OLD.LST", [](std::FILE*) { return false; }, nullptr),
              -1);
    dos::ReplaceStep step = dos::ReplaceStep::none;
    EXPECT_EQ(dos::replace_file(
                  "C:\\OLD.LST", [](std::FILE*) { return false; }, &step),
              -1);
    EXPECT_EQ(step, dos::ReplaceStep::write);
    // "new" was put there by the loop above, so this is the content the failed fills had to
    // preserve.
    EXPECT_EQ(testutil::read_file(tmp / "c/OLD.LST"), "new");
}

}  // namespace
